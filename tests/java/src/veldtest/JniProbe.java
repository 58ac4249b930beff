package veldtest;

/**
 * Test-only native entries that reach the bridge's string conversion and outgoing call directly,
 * and capture the bridge's Android log lines. libveld must be loaded first.
 */
final class JniProbe {
    static {
        System.loadLibrary("veld_jni_probe");
    }

    private JniProbe() {}

    /** The bytes jstring2str makes of s. */
    static native byte[] convert(String s);

    /** mySendMessageJNI(type, text) with text's bytes and a terminating zero; null sends a null text. */
    static native int send(int type, byte[] text);

    /** mySendMessageJNI from a native thread the JVM does not know. */
    static native int sendFromNativeThread(int type);

    /** From now on the Android log lines are kept for takeLog instead of going to standard error. */
    static native void captureLog();

    /** The lines logged since the last call, "P/tag: text". */
    static native String[] takeLog();
}
