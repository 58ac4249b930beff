// Sends HTTP GET and POST requests for scripts through the engine's HTTP client and hands every
// response to one script handler, on the GL thread. Requests are told apart by their tag and
// the two values they carry back (base URL and count).
#pragma once

#include "engine/base/Object.h"
#include "engine/services/HttpClient.h"

#include <cstdint>
#include <string>

namespace VELD {

// The engine's request with the two caller values that come back with the response.
class GHttpRequest : public engine::HttpRequest {
public:
    std::string baseUrl; // the first argument of a GET; empty for a POST
    uint32_t count = 0;  // the caller's number for a GET; 0 for a POST
};

class GHttpSender;

// How responses reach the script handler; the script binding installs it at registration. Called
// on the GL thread for a registered handler only; a null member drops the response.
struct GHttpSenderEvents {
    // handler(sender, tag, code, a pooled xbuf holding the body, error text, base URL, count)
    void (*responded)(int handler, GHttpSender* sender, const GHttpRequest& request,
                      const engine::HttpResponse& response);
};

class GHttpSender : public engine::Object {
public:
    // Replaces the installed events (all null until then).
    static void setEvents(const GHttpSenderEvents& events);

    // Created on first use; lives until the process ends.
    static GHttpSender* sharedInst();

    // Requests url + "/" + path, tagged path. Sets the client's time-outs to 20 s (connect) and
    // 60 s (read) for this and every later request. Nothing for a null url or path.
    void httpGet(const char* url, const char* path, uint32_t count);
    // Posts the text, which is also the tag. Nothing for a null url or body.
    void httpPost(const char* url, const char* body);
    // Posts n bytes, tagged with those bytes up to the first zero. Nothing for a null url or data.
    void httpPostBinary(const char* url, const char* data, uint32_t n);
    void registerScriptOnResponse(int handler) { m_responseHandler = handler; }
    int getScriptOnResponse() const { return m_responseHandler; }

    // Logs "response tag: %s code: %d" and hands the response to the registered handler.
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

private:
    GHttpSender() = default;
    void _post(const char* url, const char* data, size_t n, std::string tag);

    int m_responseHandler = 0;
};

} // namespace VELD
