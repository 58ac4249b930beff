#include "engine/services/CurlLibrary.h"

#include "engine/base/SharedLibrary.h"

namespace engine {

bool loadCurlLibrary(const char* fileName, CurlLibrary* into, std::string* why) {
    SharedLibrary library;
    if (!library.open(fileName, why))
        return false;
    CurlLibrary& c = *into;
    bool complete =
        library.bind("curl_global_init", c.global_init, why) && library.bind("curl_easy_init", c.easy_init, why) &&
        library.bind("curl_easy_setopt", c.easy_setopt, why) &&
        library.bind("curl_easy_getinfo", c.easy_getinfo, why) &&
        library.bind("curl_easy_strerror", c.easy_strerror, why) &&
        library.bind("curl_easy_cleanup", c.easy_cleanup, why) &&
        library.bind("curl_slist_append", c.slist_append, why) &&
        library.bind("curl_slist_free_all", c.slist_free_all, why) &&
        library.bind("curl_multi_init", c.multi_init, why) &&
        library.bind("curl_multi_add_handle", c.multi_add_handle, why) &&
        library.bind("curl_multi_remove_handle", c.multi_remove_handle, why) &&
        library.bind("curl_multi_perform", c.multi_perform, why) &&
        library.bind("curl_multi_info_read", c.multi_info_read, why) &&
        library.bind("curl_multi_poll", c.multi_poll, why) && library.bind("curl_multi_wakeup", c.multi_wakeup, why) &&
        library.bind("curl_multi_cleanup", c.multi_cleanup, why);
    if (!complete)
        library.close();
    return complete;
}

namespace {

// The system's libcurl, loaded and initialised.
bool loadAndInitialise(CurlLibrary* into, std::string* why) {
    if (!loadCurlLibrary("libcurl.so.4", into, why))
        return false;
    if (into->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *why = "libcurl failed to initialise";
        return false;
    }
    return true;
}

} // namespace

const CurlLibrary* curlLibrary(std::string* why) {
    return loadOnce<CurlLibrary, loadAndInitialise>(why);
}

} // namespace engine
