// libcurl, loaded on the first HTTP request rather than linked: libcurl and the TLS, IDN, SSH,
// LDAP and Kerberos libraries it pulls in would otherwise be mapped and relocated at every
// start-up, for games that may never fetch a URL.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// The libcurl entry points the HTTP client calls, each named after its libcurl function.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    const char* (*easy_strerror)(CURLcode code);
    void (*easy_cleanup)(CURL* easy);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned count, int timeoutMs, int* ready);
    CURLMcode (*multi_wakeup)(CURLM* multi);
    CURLMcode (*multi_cleanup)(CURLM* multi);
};

// The system's libcurl ("libcurl.so.4"), opened and initialised once, on first use, by whichever
// thread asks first; null when it cannot be loaded or lacks an entry point, with the reason in
// *why. The library stays loaded for the life of the process.
const CurlLibrary* curlLibrary(std::string* why);

// Opens the library of the given file name and fills *into with its entry points; false, with
// the reason in *why, when it cannot be opened or lacks one of them. What curlLibrary() uses.
bool loadCurlLibrary(const char* fileName, CurlLibrary* into, std::string* why);

} // namespace engine
