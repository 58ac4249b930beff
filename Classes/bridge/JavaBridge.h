// The message channel between the runtime and the game's Java part: native code sends (type, text)
// pairs to the activity's static sendMessage; Java sends (type, text) and (type, integer) pairs
// back through two native entries, dispatched here on the type numbers of `gameData`. Messages are
// neither queued nor acknowledged. GL thread only: the incoming entries call scripts directly.
#pragma once

#include "bridge/JavaMessages.h"

#include <jni.h>

#include <string>

namespace VELD {

// The Java VM handed over by the library load entry; null when no JVM loaded the library.
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

// Plain globals, GL thread only (no lock): the JNI environment last obtained by the outgoing call,
// and the activity class it last looked up (a global reference, replaced on every call).
extern JNIEnv* env;
extern jclass classOfActivityMyMessage;

#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
// Calls the activity's static sendMessage(type, text); a null text sends the empty text. Any
// failure to reach Java is logged and the message dropped. Always 1.
int mySendMessageJNI(int type, const char* text);
// The GB2312 bytes of a Java string; empty for an empty or null string.
std::string jstring2str(JNIEnv* env, jstring s);
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

// The incoming native entries of the messages class: SendMessageToNativeS (ILjava/lang/String;)V
// and SendMessageToNativeI (II)V. The second argument is the class (static) or the object.
void JNICALL SendMessageToNativeS(JNIEnv* env, jobject caller, jint type, jstring content);
void JNICALL SendMessageToNativeI(JNIEnv* env, jobject caller, jint type, jint content);

} // namespace VELD
