package idletower.host;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The activity of tests: records every call with its Java argument types, answers what the test
 * set, and sends the callbacks the test asks for, on the test's thread or on threads of its own.
 */
public final class StandInActivity implements HostActivity {
    private final List<String> calls = new ArrayList<>();
    private final Map<String, Boolean> bools = new HashMap<>();
    private final Map<String, String> strings = new HashMap<>();
    private final Map<String, String> lastTexts = new HashMap<>();
    private String failing = "";
    private volatile GameBridge bridge;

    // Test controls.

    public synchronized String calls() {
        return String.join("\n", calls);
    }

    public synchronized void clear() {
        calls.clear();
    }

    public synchronized void answerBool(String method, boolean answer) {
        bools.put(method, answer);
    }

    public synchronized void answerString(String method, String answer) {
        strings.put(method, answer);
    }

    /** The named method throws from now on. */
    public synchronized void failOn(String method) {
        failing = method;
    }

    /** The code points of the last text the method received, as hexadecimal numbers. */
    public synchronized String codePointsOf(String method) {
        String text = lastTexts.get(method);
        if (text == null) {
            return "none";
        }
        StringBuilder out = new StringBuilder();
        text.codePoints().forEach(code -> {
            if (out.length() > 0) {
                out.append(' ');
            }
            out.append(Integer.toHexString(code).toUpperCase());
        });
        return out.toString();
    }

    public boolean isAttached() {
        return bridge != null;
    }

    public boolean callBack(String object, String method, String text) {
        GameBridge target = bridge;
        return target != null && target.sendMessage(object, method, text);
    }

    /** Sends a text made of the given code points (hexadecimal, space-separated). */
    public boolean callBackWithCodePoints(String object, String method, String codePoints) {
        int[] codes = codePoints.isBlank()
                ? new int[0]
                : java.util.Arrays.stream(codePoints.trim().split(" +"))
                        .mapToInt(hex -> Integer.parseInt(hex, 16))
                        .toArray();
        return callBack(object, method, new String(codes, 0, codes.length));
    }

    /**
     * Sends from several threads at once, each its own numbered texts "thread:index"; returns
     * how many sends the bridge took.
     */
    public int callBackFromThreads(String object, String method, int threads, int each)
            throws InterruptedException {
        Thread[] workers = new Thread[threads];
        int[] taken = new int[threads];
        for (int t = 0; t < threads; ++t) {
            final int thread = t;
            workers[t] = new Thread(() -> {
                for (int i = 0; i < each; ++i) {
                    if (callBack(object, method, thread + ":" + i)) {
                        ++taken[thread];
                    }
                }
            });
            workers[t].start();
        }
        int total = 0;
        for (int t = 0; t < threads; ++t) {
            workers[t].join();
            total += taken[t];
        }
        return total;
    }

    // The activity's interface.

    @Override
    public void attachGame(GameBridge bridge) {
        this.bridge = bridge;
    }

    @Override
    public void playVideoAd(String adData) {
        record("playVideoAd", adData);
    }

    @Override
    public void playFullScreen() {
        record("playFullScreen");
    }

    @Override
    public void showFeedAd() {
        record("showFeedAd");
    }

    @Override
    public void closeFeedAd() {
        record("closeFeedAd");
    }

    @Override
    public void showInteractionAd() {
        record("showInteractionAd");
    }

    @Override
    public void wLogin() {
        record("wLogin");
    }

    @Override
    public synchronized boolean isWAppInstalled() {
        record("isWAppInstalled");
        return bools.getOrDefault("isWAppInstalled", false);
    }

    @Override
    public void SDKLogin(String playerId) {
        record("SDKLogin", playerId);
    }

    @Override
    public void SDKRegister(String playerId) {
        record("SDKRegister", playerId);
    }

    @Override
    public void shareSuccess(String successMessage) {
        record("shareSuccess", successMessage);
    }

    @Override
    public synchronized String getInstallData() {
        record("getInstallData");
        return strings.getOrDefault("getInstallData", "");
    }

    @Override
    public void levelUp(int level) {
        record("levelUp", level);
    }

    @Override
    public void withDraw(float amount) {
        record("withDraw", amount);
    }

    @Override
    public void shake(int shakeType) {
        record("shake", shakeType);
    }

    @Override
    public void redRain() {
        record("redRain");
    }

    @Override
    public void onlineReward(float amount) {
        record("onlineReward", amount);
    }

    @Override
    public void flyReward(String type) {
        record("flyReward", type);
    }

    @Override
    public void signDay() {
        record("signDay");
    }

    @Override
    public void share(int type, String shareJson) {
        record("share", type, shareJson);
    }

    @Override
    public void upShare(String type) {
        record("upShare", type);
    }

    @Override
    public void vibrate(int milliseconds) {
        record("vibrate", milliseconds);
    }

    // Each argument is written with its Java type, so a test sees what crossed, not only how.
    private synchronized void record(String method, Object... arguments) {
        if (method.equals(failing)) {
            throw new IllegalStateException(method + " failed on purpose");
        }
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < arguments.length; ++i) {
            Object argument = arguments[i];
            if (i > 0) {
                line.append(", ");
            }
            if (argument instanceof Integer) {
                line.append("int ").append(argument);
            } else if (argument instanceof Float) {
                line.append("float ").append(argument);
            } else if (argument instanceof String) {
                line.append("String ").append(argument);
                lastTexts.put(method, (String) argument);
            } else {
                line.append("null");
            }
        }
        calls.add(line.append(')').toString());
    }
}
