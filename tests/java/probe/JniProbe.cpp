// Test-only JNI entries of veldtest.JniProbe: the bridge's string conversion and outgoing call,
// reached from Java without a script in between, and a capture of the Android log stand-in.
#include "bridge/JavaBridge.h"
#include "platform/log/AndroidLog.h"

#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_logLock;                // guards g_logLines
std::vector<std::string> g_logLines; // "<P>/<tag>: <text>"

// The letter is found by using the priority as an index into the eight letters, so 4 gives 'I' and
// the line becomes "I/tag: text"; a priority outside 0 to 7 gives '?'. The lock is needed because
// a line may be logged on another thread than the one calling takeLog.
void captureLine(int priority, const std::string& tag, const std::string& text) {
    static const char letters[] = "??VDIWEF";
    char letter = priority >= 0 && priority < 8 ? letters[priority] : '?';
    std::lock_guard<std::mutex> lock(g_logLock);
    g_logLines.push_back(std::string(1, letter) + "/" + tag + ": " + text);
}

} // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    return JNI_VERSION_1_4;
}

extern "C" JNIEXPORT jbyteArray JNICALL Java_veldtest_JniProbe_convert(JNIEnv* env, jclass, jstring s) {
    std::string bytes = VELD::jstring2str(env, s);
    jbyteArray result = env->NewByteArray(static_cast<jsize>(bytes.size()));
    // A null array means the allocation failed with a Java exception pending; it is returned
    // untouched so that the exception reaches the caller.
    if (result)
        env->SetByteArrayRegion(result, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
    return result;
}

extern "C" JNIEXPORT jint JNICALL Java_veldtest_JniProbe_send(JNIEnv* env, jclass, jint type, jbyteArray text) {
    // A null array goes on as a null pointer, which keeps it distinct from an empty array, passed
    // below as "".
    if (!text)
        return VELD::mySendMessageJNI(type, nullptr);
    // One byte more than the array holds, left zero, ends the C string: 3 bytes of text give a
    // vector of 4.
    std::vector<char> bytes(static_cast<size_t>(env->GetArrayLength(text)) + 1, '\0');
    env->GetByteArrayRegion(text, 0, static_cast<jsize>(bytes.size() - 1), reinterpret_cast<jbyte*>(bytes.data()));
    return VELD::mySendMessageJNI(type, bytes.data());
}

extern "C" JNIEXPORT jint JNICALL Java_veldtest_JniProbe_sendFromNativeThread(JNIEnv*, jclass, jint type) {
    int result = 0;
    std::thread sender([&] { result = VELD::mySendMessageJNI(type, "from a native thread"); });
    // Joining before the read guarantees that result has been written and that the captured
    // references outlive the thread.
    sender.join();
    return result;
}

extern "C" JNIEXPORT void JNICALL Java_veldtest_JniProbe_captureLog(JNIEnv*, jclass) {
    VELD::setAndroidLogSink(captureLine);
}

extern "C" JNIEXPORT jobjectArray JNICALL Java_veldtest_JniProbe_takeLog(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(g_logLock);
        // Swapping empties the shared list, so each line is handed out once, and the JNI calls
        // below run without the lock.
        lines.swap(g_logLines);
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray result = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    for (size_t i = 0; result && i < lines.size(); ++i) {
        jstring line = env->NewStringUTF(lines[i].c_str()); // the bridge's own lines are ASCII
        env->SetObjectArrayElement(result, static_cast<jsize>(i), line);
        // Freed on each turn, so that a long log does not fill the local reference table.
        env->DeleteLocalRef(line);
    }
    return result;
}
