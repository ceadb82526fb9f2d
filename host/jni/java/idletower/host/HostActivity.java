package idletower.host;

/**
 * What the game asks of the activity that hosts it. Every method is called on the game's thread;
 * the answers that take time come back through the bridge given to {@link #attachGame}.
 */
public interface HostActivity {
    /** The way back into the game, given once when the game starts. */
    void attachGame(GameBridge bridge);

    void playVideoAd(String adData);

    void playFullScreen();

    void showFeedAd();

    void closeFeedAd();

    void showInteractionAd();

    void wLogin();

    boolean isWAppInstalled();

    void SDKLogin(String playerId);

    void SDKRegister(String playerId);

    void shareSuccess(String successMessage);

    /** Empty, or the inviting player's JSON. */
    String getInstallData();

    void levelUp(int level);

    void withDraw(float amount);

    void shake(int shakeType);

    void redRain();

    void onlineReward(float amount);

    void flyReward(String type);

    void signDay();

    void share(int type, String shareJson);

    void upShare(String type);

    void vibrate(int milliseconds);
}
