#include "engine/services/CurlLibrary.h"

#include <dlfcn.h>
#include <mutex>

namespace engine {

namespace {

template <class Function> bool bind(void* library, const char* name, Function*& into, std::string* why) {
    into = reinterpret_cast<Function*>(dlsym(library, name));
    if (!into)
        *why = std::string("no ") + name + " in libcurl";
    return into != nullptr;
}

} // namespace

bool loadCurlLibrary(const char* fileName, CurlLibrary* into, std::string* why) {
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        *why = reason ? reason : std::string("cannot open ") + fileName;
        return false;
    }
    CurlLibrary& c = *into;
    bool complete =
        bind(library, "curl_global_init", c.global_init, why) && bind(library, "curl_easy_init", c.easy_init, why) &&
        bind(library, "curl_easy_setopt", c.easy_setopt, why) &&
        bind(library, "curl_easy_getinfo", c.easy_getinfo, why) &&
        bind(library, "curl_easy_strerror", c.easy_strerror, why) &&
        bind(library, "curl_easy_cleanup", c.easy_cleanup, why) &&
        bind(library, "curl_slist_append", c.slist_append, why) &&
        bind(library, "curl_slist_free_all", c.slist_free_all, why) &&
        bind(library, "curl_multi_init", c.multi_init, why) &&
        bind(library, "curl_multi_add_handle", c.multi_add_handle, why) &&
        bind(library, "curl_multi_remove_handle", c.multi_remove_handle, why) &&
        bind(library, "curl_multi_perform", c.multi_perform, why) &&
        bind(library, "curl_multi_info_read", c.multi_info_read, why) &&
        bind(library, "curl_multi_poll", c.multi_poll, why) && bind(library, "curl_multi_wakeup", c.multi_wakeup, why);
    if (!complete)
        dlclose(library);
    return complete;
}

const CurlLibrary* curlLibrary(std::string* why) {
    static CurlLibrary library;
    static bool loaded = false;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded = loadCurlLibrary("libcurl.so.4", &library, &failure);
        if (loaded && library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            loaded = false;
            failure = "libcurl failed to initialise";
        }
    });
    if (!loaded)
        *why = failure;
    return loaded ? &library : nullptr;
}

} // namespace engine
