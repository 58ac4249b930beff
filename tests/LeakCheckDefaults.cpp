// LeakSanitizer's defaults for every program of the sanitizer build (linked in by the top-level
// CMakeLists.txt). LSAN_OPTIONS from the environment still apply on top of them.
//
// The scan of thread-local storage is off: with this glibc, the sanitizer's record of a dynamic
// thread-local block (made when the GL driver, Xlib or libcurl is opened at run time) can be
// bogus, and the scan then faults at exit, or not, depending on the heap's layout. Without it,
// what only thread-local data points at is reported instead: the dynamic linker's own lists and
// messages and OpenSSL's per-thread state, suppressed below. Our own objects are still checked.
// Also suppressed: the reply libxcb allocates for the error of a request Mesa's EGL makes about a
// window another client has just destroyed, which Mesa never frees (golden.window_destroyed).
extern "C" {

const char* __lsan_default_options() {
    return "use_tls=0";
}

const char* __lsan_default_suppressions() {
    return "leak:add_to_global_resize\n"
           "leak:_dl_map_object_deps\n"
           "leak:_dlerror_run\n"
           "leak:_dl_exception_create\n"
           "leak:tls_get_addr\n"
           "leak:libcrypto.so\n"
           "leak:libxcb.so\n";
}

} // extern "C"
