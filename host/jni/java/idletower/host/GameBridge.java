package idletower.host;

/**
 * The way back into the game. Any thread may send: a message is only queued here, and the game
 * delivers it between two of its frames, never during this call.
 */
public final class GameBridge {
    // The game's queue; 0 once the game has gone.
    private long inbox;

    private GameBridge(long inbox) {
        this.inbox = inbox;
    }

    /**
     * Queues a call of a method of the named game object, with one text or none (null).
     *
     * @return false when the game has gone and the message was dropped
     */
    public synchronized boolean sendMessage(String object, String method, String text) {
        if (object == null || method == null) {
            throw new IllegalArgumentException("a message needs an object and a method name");
        }
        if (inbox == 0) {
            return false;
        }
        post(inbox, object, method, text);
        return true;
    }

    /** Whether the game still listens. */
    public synchronized boolean isOpen() {
        return inbox != 0;
    }

    // Called by the game as it goes. The lock makes sure no post is under way with the old queue.
    synchronized void close() {
        inbox = 0;
    }

    private static native void post(long inbox, String object, String method, String text);
}
