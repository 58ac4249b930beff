// HTTP requests: a queue served by one worker thread that runs several transfers at once on
// libcurl. Responses go back to their targets on the GL thread, from a step the client schedules
// on the director's scheduler while requests are outstanding. TLS peers are always verified;
// only http and https URLs are fetched, and redirects come back as responses, not followed.
// What responses hold is bounded, each and all together, and every request has a deadline.
#pragma once

#include "engine/base/Object.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Object::*)(HttpClient*, HttpResponse*);

template <class T> SEL_HttpResponse httpresponse_selector(void (T::*method)(HttpClient*, HttpResponse*)) {
    return static_cast<SEL_HttpResponse>(method);
}

// What to fetch and whom to tell. Callers may derive from it to carry values of their own back
// with the response. Not changed once sent.
class HttpRequest : public Object {
public:
    enum class Type { Get, Post };

    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    void setRequestData(const char* data, size_t size) { m_data.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return m_data; }
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }
    // The target is retained from send() until its response has been delivered.
    void setResponseCallback(Object* target, SEL_HttpResponse selector) {
        m_target = target;
        m_selector = selector;
    }
    Object* getTarget() const { return m_target; }
    SEL_HttpResponse getSelector() const { return m_selector; }

private:
    std::string m_url;
    Type m_type = Type::Get;
    std::vector<char> m_data;
    std::string m_tag;
    Object* m_target = nullptr;
    SEL_HttpResponse m_selector = nullptr;
};

// The outcome of one request. The code is the HTTP status; a transfer that failed before a
// complete response (no connection, a time-out, a broken reply) has the negated libcurl error
// number as its code (always below 0) and libcurl's error text; when libcurl itself cannot be
// loaded, every request ends with -2 (CURLE_FAILED_INIT) and "HTTP is unavailable: <why>".
// HTTP statuses of 400 and above come with the text "HTTP error <status>". Succeeded means a
// complete response below 400.
class HttpResponse : public Object {
public:
    HttpResponse(Ref<HttpRequest> request, long code, std::vector<char> data, std::string error);

    HttpRequest* getHttpRequest() const { return m_request.get(); }
    bool isSucceed() const { return m_succeed; }
    long getResponseCode() const { return m_code; }
    const std::vector<char>& getResponseData() const { return m_data; }
    const std::string& getErrorBuffer() const { return m_error; }

private:
    const Ref<HttpRequest> m_request;
    long m_code;
    bool m_succeed;
    std::vector<char> m_data;
    std::string m_error;
};

// A request in the worker's hands, its outcome and the worker's own state (HttpClient.cpp).
struct HttpTransfer;
struct HttpResult;
struct HttpWorker;
struct CurlLibrary;

class HttpClient : public Object {
public:
    static HttpClient* getInstance();

    // Queues the request (retained until its response is delivered) and returns at once. GL thread.
    void send(HttpRequest* request);

    // Seconds allowed to establish a connection, and the longest a transfer may go without moving
    // a byte once its connection is ready (a new one or one kept alive from an earlier request);
    // transfers started later use the new values. Defaults 30 and 60;
    // 0 leaves the connect to libcurl's own limit and turns the read time-out off.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;
    // The most bytes of body a response may bring (default 64 MiB; 0: no limit); transfers started
    // later use the new value. A larger response ends with the code -63 (CURLE_FILESIZE_EXCEEDED),
    // the text "Response too large: more than <limit> bytes" and no body.
    void setResponseSizeLimit(size_t bytes);
    size_t getResponseSizeLimit() const;
    // The most bytes of body all responses together may hold, each from its first byte until it
    // has been delivered (default 96 MiB; 0: no limit); transfers started later use the new value.
    // A response whose bytes would take the total past it ends with -63, the text "Response too
    // large: the responses in flight together hold more than <limit> bytes" and no body; the
    // others go on.
    void setInFlightSizeLimit(size_t bytes);
    size_t getInFlightSizeLimit() const;
    // The bytes of body the responses hold now, received or waiting for delivery.
    size_t heldResponseBytes() const;
    // The longest a request may take, from the moment the worker starts it to its last byte, however
    // slowly those bytes come (default 300 s; 0: no deadline); transfers started later use the new
    // value. A request past it ends with -28 (CURLE_OPERATION_TIMEDOUT), the text "Operation timed
    // out: not finished within <seconds> s" and the part of the body received.
    void setRequestDeadline(int seconds);
    int getRequestDeadline() const;

    // The scheduled step: calls the targets of the responses that have arrived, in arrival order.
    void dispatchResponses(float dt = 0);
    // Requests sent and not yet delivered. GL thread.
    size_t outstandingCount() const { return m_outstanding; }
    // Ends the worker thread, if one runs, and waits for it, so that the process's exit never tears
    // libcurl down under it: the requests not yet delivered are dropped without a response (their
    // targets are not called). A request sent later starts a new worker. GL thread, at shutdown.
    void stopWorker();

private:
    HttpClient();
    // The worker thread: sets up the queued transfers, performs them, turns the finished ones into
    // results and waits for more, until stopWorker.
    void workerLoop();
    bool stopRequested() const;
    // The worker's last step: its transfers end unfinished and the multi handle goes.
    void closeWorker(HttpWorker& worker);
    // Loads libcurl and makes the multi handle; null, with every queued request ended, when either fails.
    std::unique_ptr<HttpWorker> openWorker();
    void startQueuedTransfers(HttpWorker& worker);
    void finishDoneTransfers(HttpWorker& worker);
    // Hands a result to the GL thread's delivery.
    void finish(HttpResult* result);
    // The outcome of a request sent when libcurl cannot be had; takes the transfer. Under m_lock.
    HttpResult* unavailableResult(HttpTransfer* transfer) const;

    // guards m_curl, m_multi, m_unavailable, m_queued, m_finished, m_connectTimeout, m_readTimeout,
    // m_responseSizeLimit, m_inFlightSizeLimit, m_requestDeadline, m_workerStarted, m_stopRequested
    mutable std::mutex m_lock;
    const CurlLibrary* m_curl = nullptr; // set by the worker once libcurl is loaded
    // The libcurl multi handle, made by the worker, which alone drives it; others only wake it.
    void* m_multi = nullptr;
    // Why libcurl could not be loaded (then every request fails at once); empty while it can.
    std::string m_unavailable;
    std::deque<HttpTransfer*> m_queued;
    std::deque<HttpResult*> m_finished;
    int m_connectTimeout = 30;
    int m_readTimeout = 60;
    size_t m_responseSizeLimit = size_t{64} << 20;
    size_t m_inFlightSizeLimit = size_t{96} << 20;
    int m_requestDeadline = 300;
    bool m_workerStarted = false;
    bool m_stopRequested = false;
    std::thread m_worker; // started and joined by the GL thread
    // Bytes of body the responses hold, from the first byte received to delivery. Atomic, as the
    // worker adds as bytes arrive and takes off a response that fails for its size, while the GL
    // thread takes off each delivered one.
    std::atomic<size_t> m_heldResponseBytes{0};
    size_t m_outstanding = 0; // GL thread only
};

} // namespace engine
