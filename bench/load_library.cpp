// The phone's first step, as a small loader program: dlopen of a libveld and a call of its
// JNI_OnLoad with a stand-in Java VM whose environment finds every class and takes every native
// method. Prints the two times in microseconds; bench/library_load.sh runs it in fresh processes.
// usage: load_library LIBVELD
#include <jni.h>

#include <chrono>
#include <cstdio>
#include <dlfcn.h>

namespace {

int g_anyClass; // FindClass's answer: any non-null reference serves

jint JNICALL getEnv(JavaVM*, void** env, jint);

JNINativeInterface_ makeEnvironment() {
    JNINativeInterface_ functions{};
    functions.FindClass = [](JNIEnv*, const char*) { return reinterpret_cast<jclass>(&g_anyClass); };
    functions.RegisterNatives = [](JNIEnv*, jclass, const JNINativeMethod*, jint) -> jint { return JNI_OK; };
    functions.ExceptionClear = [](JNIEnv*) {};
    functions.DeleteLocalRef = [](JNIEnv*, jobject) {};
    return functions;
}

JNINativeInterface_ g_functions = makeEnvironment();
JNIEnv g_env{&g_functions};
JNIInvokeInterface_ g_invoke = [] {
    JNIInvokeInterface_ invoke{};
    invoke.GetEnv = getEnv;
    return invoke;
}();
JavaVM g_vm{&g_invoke};

jint JNICALL getEnv(JavaVM*, void** env, jint) {
    *env = &g_env;
    return JNI_OK;
}

double microsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: load_library LIBVELD\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    const double opened = microsSince(start);
    if (!library) {
        fprintf(stderr, "load_library: %s\n", dlerror());
        return 1;
    }
    auto onLoad = reinterpret_cast<jint(JNICALL*)(JavaVM*, void*)>(dlsym(library, "JNI_OnLoad"));
    if (!onLoad) {
        fprintf(stderr, "load_library: %s has no JNI_OnLoad\n", argv[1]);
        return 1;
    }
    start = std::chrono::steady_clock::now();
    const jint version = onLoad(&g_vm, nullptr);
    const double loaded = microsSince(start);
    if (version != JNI_VERSION_1_4) {
        fprintf(stderr, "load_library: JNI_OnLoad answered %#x\n", static_cast<unsigned>(version));
        return 1;
    }
    printf("%.1f %.1f\n", opened, loaded);
    return 0;
}
