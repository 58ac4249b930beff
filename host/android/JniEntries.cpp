// The library's JNI entries. JNI_OnLoad keeps the Java VM and registers the native methods of the
// renderer and messages classes under the names the build was configured with, so no symbol name
// depends on the Java package. The renderer's entries run on the Java side's GL thread.
#include "app/AppRuntime.h"
#include "bridge/JavaBridge.h"
#include "bridge/JavaNames.h"
#include "platform/log/AndroidLog.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/gl/GLRenderer.h"

#include <jni.h>

#include <memory>
#include <string>

namespace {

// The text of a Java string as modified UTF-8 (the same as UTF-8 for file paths); "" for null.
std::string utf8Of(JNIEnv* jni, jstring s) {
    std::string text;
    if (!s)
        return text;
    if (const char* chars = jni->GetStringUTFChars(s, nullptr)) {
        text = chars;
        jni->ReleaseStringUTFChars(s, chars);
    }
    return text;
}

// The Java side's GL surface view made the context current; the renderer draws with it, and the
// view shows the frames. GL thread only.
std::unique_ptr<engine::gl::GLContext> g_context;
std::unique_ptr<engine::gl::GLRenderer> g_renderer;

void JNICALL nativeSurfaceCreated(JNIEnv*, jobject, jint width, jint height) {
    if (!g_context) {
        std::string error;
        g_context = engine::gl::GLContext::adoptCurrent(error);
        if (g_context)
            g_renderer = engine::gl::GLRenderer::create(g_context.get());
        else
            engine::log("GL renderer: %s; drawing nothing (null renderer)", error.c_str());
        engine::Director::sharedDirector()->setRenderer(g_renderer.get());
    }
    VELD::onSurfaceCreated(width, height);
}

void JNICALL nativeFrame(JNIEnv*, jobject) {
    VELD::onFrame();
}

void JNICALL nativePause(JNIEnv*, jobject) {
    VELD::onEnterBackground();
}

void JNICALL nativeResume(JNIEnv*, jobject) {
    VELD::onEnterForeground();
}

void JNICALL nativeDestroy(JNIEnv*, jobject) {
    VELD::destroyApplication();
    g_renderer.reset();
    g_context.reset();
}

// Host settings, made before the first surface: where the packaged assets and the writable
// directory are, and the length of the launch pause.
void JNICALL nativeSetPaths(JNIEnv* jni, jobject, jstring assets, jstring writable) {
    engine::FileUtils::sharedFileUtils()->setResourceRoot(utf8Of(jni, assets));
    engine::FileUtils::sharedFileUtils()->setWritablePath(utf8Of(jni, writable));
}

void JNICALL nativeSetStartupPause(JNIEnv*, jobject, jdouble seconds) {
    VELD::setStartupPauseSeconds(seconds);
}

// JNINativeMethod's fields are not const in older headers.
char* name(const char* text) {
    return const_cast<char*>(text);
}

const JNINativeMethod kRendererMethods[] = {
    {name("nativeSurfaceCreated"), name("(II)V"), reinterpret_cast<void*>(nativeSurfaceCreated)},
    {name("nativeFrame"), name("()V"), reinterpret_cast<void*>(nativeFrame)},
    {name("nativePause"), name("()V"), reinterpret_cast<void*>(nativePause)},
    {name("nativeResume"), name("()V"), reinterpret_cast<void*>(nativeResume)},
    {name("nativeDestroy"), name("()V"), reinterpret_cast<void*>(nativeDestroy)},
    {name("nativeSetPaths"), name("(Ljava/lang/String;Ljava/lang/String;)V"), reinterpret_cast<void*>(nativeSetPaths)},
    {name("nativeSetStartupPause"), name("(D)V"), reinterpret_cast<void*>(nativeSetStartupPause)},
};

const JNINativeMethod kMessageMethods[] = {
    {name("SendMessageToNativeS"), name("(ILjava/lang/String;)V"), reinterpret_cast<void*>(VELD::SendMessageToNativeS)},
    {name("SendMessageToNativeI"), name("(II)V"), reinterpret_cast<void*>(VELD::SendMessageToNativeI)},
};

// A class that is missing, or lacks one of the methods, is logged and gets none of them; the
// library still loads.
template <size_t N> void registerNatives(JNIEnv* jni, const char* className, const JNINativeMethod (&methods)[N]) {
    jclass target = jni->FindClass(className);
    if (!target || jni->RegisterNatives(target, methods, static_cast<jint>(N)) != JNI_OK) {
        jni->ExceptionClear();
        VELD::androidLog(VELD::ANDROID_LOG_ERROR, VELD::java::kBridgeLogTag, "cannot register the native methods of %s",
                         className);
    }
    if (target)
        jni->DeleteLocalRef(target);
}

} // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    VELD::setJavaVM(vm);
    void* environment = nullptr;
    if (vm->GetEnv(&environment, JNI_VERSION_1_4) == JNI_OK) {
        JNIEnv* jni = static_cast<JNIEnv*>(environment);
        registerNatives(jni, VELD::java::kRendererClass, kRendererMethods);
        registerNatives(jni, VELD::java::kMessagesClass, kMessageMethods);
    }
    return JNI_VERSION_1_4;
}
