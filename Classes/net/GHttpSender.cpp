#include "net/GHttpSender.h"

#include "engine/base/Log.h"

#include <cstring>

namespace VELD {

namespace {
constexpr int kGetConnectTimeoutSeconds = 20;
constexpr int kGetReadTimeoutSeconds = 60;
GHttpSenderEvents g_events = {}; // GL thread only
} // namespace

void GHttpSender::setEvents(const GHttpSenderEvents& events) {
    g_events = events;
}

GHttpSender* GHttpSender::sharedInst() {
    static GHttpSender* sender = new GHttpSender;
    return sender;
}

void GHttpSender::httpGet(const char* url, const char* path, uint32_t count) {
    if (!url || !path)
        return;
    const engine::Ref<GHttpRequest> request = engine::Ref<GHttpRequest>::adopt(new GHttpRequest);
    request->setUrl(std::string(url) + "/" + path);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setTag(path);
    request->baseUrl = url;
    request->count = count;
    request->setResponseCallback(this, engine::httpresponse_selector(&GHttpSender::onHttpRequestCompleted));
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->send(request.get());
    client->setTimeoutForConnect(kGetConnectTimeoutSeconds);
    client->setTimeoutForRead(kGetReadTimeoutSeconds);
}

void GHttpSender::httpPost(const char* url, const char* body) {
    if (!url || !body)
        return;
    // The text's terminating zero is not part of the data sent.
    _post(url, body, strlen(body), body);
}

void GHttpSender::httpPostBinary(const char* url, const char* data, uint32_t n) {
    if (!url || !data)
        return;
    const void* zero = memchr(data, 0, n);
    // For the 5 bytes "ab", 0, "cd" the tag is "ab" (length 2), while all 5 bytes are sent;
    // without a zero the tag is all n bytes.
    size_t tagLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data) : n;
    _post(url, data, n, std::string(data, tagLength));
}

void GHttpSender::_post(const char* url, const char* data, size_t n, std::string tag) {
    const engine::Ref<GHttpRequest> request = engine::Ref<GHttpRequest>::adopt(new GHttpRequest);
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setRequestData(data, n);
    request->setTag(tag);
    request->setResponseCallback(this, engine::httpresponse_selector(&GHttpSender::onHttpRequestCompleted));
    engine::HttpClient::getInstance()->send(request.get());
}

void GHttpSender::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response)
        return;
    // The cast holds because httpGet and _post, which set this callback, both create a
    // GHttpRequest.
    GHttpRequest* request = static_cast<GHttpRequest*>(response->getHttpRequest());
    const std::string& tag = request->getTag();
    int code = static_cast<int>(response->getResponseCode());
    engine::log("response tag: %s code: %d", tag.c_str(), code);
    if (m_responseHandler && g_events.responded)
        g_events.responded(m_responseHandler, this, *request, *response);
}

} // namespace VELD
