#include "bridge/JavaBridge.h"

#include "bridge/BridgeLog.h"
#include "bridge/JavaNames.h"

#include <cstring>

namespace VELD {

JNIEnv* env = nullptr;
jclass classOfActivityMyMessage = nullptr;

namespace {

JavaVM* g_javaVM = nullptr;        // written once by the library load entry, before any other call
JavaAnswerer g_answerer = nullptr; // GL thread only

constexpr const char* kSendMessage = "sendMessage";
constexpr const char* kSendMessageSignature = "(ILjava/lang/String;)V";

// A pending Java exception would make every later JNI call invalid: describe it and drop it.
bool clearException(JNIEnv* jni) {
    if (!jni->ExceptionCheck())
        return false;
    jni->ExceptionDescribe();
    jni->ExceptionClear();
    return true;
}

// A Java string of the UTF-8 bytes of text. Decoded by Java, so malformed input becomes
// replacement characters instead of the undefined behaviour of NewStringUTF on invalid input.
jstring newUtf8String(JNIEnv* jni, const char* text) {
    jsize length = static_cast<jsize>(strlen(text));
    jstring result = nullptr;
    // Each step runs only if the one before it succeeded, because most JNI calls are not allowed
    // while an exception is pending.
    jclass stringClass = jni->FindClass("java/lang/String");
    jmethodID constructor = stringClass ? jni->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V") : nullptr;
    jbyteArray bytes = constructor ? jni->NewByteArray(length) : nullptr;
    jstring charset = bytes ? jni->NewStringUTF("UTF-8") : nullptr;
    if (charset) {
        jni->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
        result = static_cast<jstring>(jni->NewObject(stringClass, constructor, bytes, charset));
    }
    if (clearException(jni))
        result = nullptr;
    // Local references pile up while native code keeps running, so they are dropped here on
    // success and failure alike.
    jni->DeleteLocalRef(charset);
    jni->DeleteLocalRef(bytes);
    jni->DeleteLocalRef(stringClass);
    return result;
}

} // namespace

void setJavaVM(JavaVM* vm) {
    g_javaVM = vm;
}

JavaVM* getJavaVM() {
    return g_javaVM;
}

void setJavaAnswerer(JavaAnswerer answerer) {
    g_answerer = answerer;
}

extern "C" int mySendMessageJNI(int type, const char* text) {
    void* environment = nullptr;
    // GetEnv succeeds only on a thread already attached to the VM; from another thread the message
    // is logged as failed and dropped.
    if (!g_javaVM || g_javaVM->GetEnv(&environment, JNI_VERSION_1_4) != JNI_OK) {
        bridgeLog("Failed to get the environment using GetEnv()");
        if (!g_javaVM && g_answerer)
            g_answerer(type, text ? text : "");
        return 1;
    }
    JNIEnv* jni = nullptr;
    // The thread is attached by now, so this attaches nothing and just returns its environment.
    if (g_javaVM->AttachCurrentThread(reinterpret_cast<void**>(&jni), nullptr) != JNI_OK || !jni) {
        bridgeLog("Failed to get the environment using AttachCurrentThread()");
        return 1;
    }
    env = jni;

    jclass activity = jni->FindClass(java::kActivityClass);
    // The old reference goes even when the lookup failed, and the null keeps the next call from
    // deleting it twice.
    if (classOfActivityMyMessage) {
        jni->DeleteGlobalRef(classOfActivityMyMessage);
        classOfActivityMyMessage = nullptr;
    }
    if (!activity) {
        clearException(jni);
        bridgeLog("cannot find the class %s", java::kActivityClass);
        return 1;
    }
    classOfActivityMyMessage = static_cast<jclass>(jni->NewGlobalRef(activity));
    jni->DeleteLocalRef(activity);

    jmethodID method = jni->GetStaticMethodID(classOfActivityMyMessage, kSendMessage, kSendMessageSignature);
    if (!method) {
        clearException(jni);
        bridgeLog("get method id of %s error", kSendMessage);
        return 1;
    }
    jstring content = newUtf8String(jni, text ? text : "");
    if (!content) {
        bridgeLog("cannot make the text of message %d", type);
        return 1;
    }
    // Java may answer from inside this call, and a nested send then replaces the class reference,
    // so the code after it uses only jni and content.
    jni->CallStaticVoidMethod(classOfActivityMyMessage, method, static_cast<jint>(type), content);
    if (clearException(jni))
        bridgeLog("%s threw for message %d", kSendMessage, type);
    jni->DeleteLocalRef(content);
    return 1;
}

extern "C" std::string jstring2str(JNIEnv* jni, jstring s) {
    std::string result;
    if (!jni || !s)
        return result;
    jclass stringClass = jni->FindClass("java/lang/String");
    jmethodID getBytes = stringClass ? jni->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B") : nullptr;
    jstring encoding = getBytes ? jni->NewStringUTF("GB2312") : nullptr;
    jbyteArray bytes = nullptr;
    if (encoding)
        bytes = static_cast<jbyteArray>(jni->CallObjectMethod(s, getBytes, encoding));
    // The exception check comes before bytes is used, since the result of a call that threw has no
    // meaning.
    if (clearException(jni))
        bytes = nullptr;
    if (bytes) {
        jsize length = jni->GetArrayLength(bytes);
        if (length > 0) {
            jbyte* elements = jni->GetByteArrayElements(bytes, nullptr);
            if (elements) {
                // The length is passed on, so zero bytes inside the text are kept; JNI_ABORT then
                // frees the elements without copying unchanged bytes back.
                result.assign(reinterpret_cast<const char*>(elements), static_cast<size_t>(length));
                jni->ReleaseByteArrayElements(bytes, elements, JNI_ABORT);
            }
        }
        jni->DeleteLocalRef(bytes);
    }
    jni->DeleteLocalRef(encoding);
    jni->DeleteLocalRef(stringClass);
    return result;
}

void JNICALL SendMessageToNativeS(JNIEnv* jni, jobject, jint type, jstring content) {
    receiveJavaText(type, jstring2str(jni, content));
}

void JNICALL SendMessageToNativeI(JNIEnv*, jobject, jint type, jint content) {
    receiveJavaInt(type, content);
}

} // namespace VELD
