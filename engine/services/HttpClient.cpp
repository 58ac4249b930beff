#include "engine/services/HttpClient.h"

#include "engine/base/Director.h"
#include "engine/services/CurlLibrary.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>

namespace engine {

// A queued request as the worker sees it: copies of everything it needs, so that the worker
// never touches the request object (whose reference count belongs to the GL thread). The request
// and its target each carry a reference that send() took; only the GL thread adopts them again.
struct HttpTransfer {
    HttpRequest* request;
    std::string url;
    bool post;
    std::vector<char> body;
    std::vector<char> received;
    size_t sizeLimit = 0;                     // bytes of body allowed; 0: no limit
    size_t inFlightSizeLimit = 0;             // bytes all responses may hold together; 0: no limit
    std::atomic<size_t>* heldBytes = nullptr; // the client's count of what they hold
    enum class SizeFault { None, Response, InFlight } sizeFault = SizeFault::None;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    // The read time-out: the worker's own clock of the last byte moved since the connection was
    // ready, fresh or reused. Before that the connect time-out governs.
    std::chrono::steady_clock::duration readTimeout{};
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0, lastUp = 0;
    bool connectionReady = false;
    bool readTimedOut = false;
    // The whole request's deadline (0: none), which libcurl keeps, and the connect time-out, which
    // ends a transfer with the same error before its connection is ready.
    std::chrono::steady_clock::duration deadline{};
    std::chrono::steady_clock::duration connectTimeout{};
};

struct HttpResult {
    HttpRequest* request; // with the transfer's references
    long code;
    std::vector<char> data;
    std::string error;
};

namespace {

// Frees a body that will not be delivered, and takes it off the client's count at once.
void dropBody(HttpTransfer& transfer, std::vector<char>& body) {
    transfer.heldBytes->fetch_sub(body.size());
    std::vector<char>().swap(body);
}

// Whether n more bytes would take the count past the limit (0: none).
bool exceeds(size_t held, size_t n, size_t limit) {
    return limit > 0 && (held > limit || n > limit - held);
}

size_t appendBody(char* data, size_t size, size_t count, void* clientp) {
    HttpTransfer& transfer = *static_cast<HttpTransfer*>(clientp);
    const size_t n = size * count;
    // Only the worker adds to the count, so what it reads here can only shrink before the add.
    if (exceeds(transfer.received.size(), n, transfer.sizeLimit))
        transfer.sizeFault = HttpTransfer::SizeFault::Response;
    else if (exceeds(transfer.heldBytes->load(), n, transfer.inFlightSizeLimit))
        transfer.sizeFault = HttpTransfer::SizeFault::InFlight;
    if (transfer.sizeFault != HttpTransfer::SizeFault::None) {
        dropBody(transfer, transfer.received);
        return 0; // ends the transfer
    }
    transfer.heldBytes->fetch_add(n);
    transfer.received.insert(transfer.received.end(), data, data + n);
    return n;
}

// Called once the connection for the request is there, whether just made or reused from an
// earlier request: from here on the read time-out counts.
int startReadClock(void* clientp, char*, char*, int, int) {
    HttpTransfer& transfer = *static_cast<HttpTransfer*>(clientp);
    transfer.connectionReady = true;
    transfer.lastActivity = std::chrono::steady_clock::now();
    return CURL_PREREQFUNC_OK;
}

// libcurl's progress callback, at least once a second per transfer.
int watchReadTimeout(void* clientp, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    HttpTransfer& transfer = *static_cast<HttpTransfer*>(clientp);
    auto now = std::chrono::steady_clock::now();
    // While the connection is being made the clock is set anew on each call, so that time does not
    // count as reading.
    if (!transfer.connectionReady || down != transfer.lastDown || up != transfer.lastUp) {
        transfer.lastDown = down;
        transfer.lastUp = up;
        transfer.lastActivity = now;
        return 0;
    }
    // A time-out of 0 switches the check off. With 60 s and the last byte at second 10, the first
    // call after second 70 ends the transfer.
    if (transfer.readTimeout.count() > 0 && now - transfer.lastActivity > transfer.readTimeout) {
        transfer.readTimedOut = true;
        return 1; // ends the transfer
    }
    return 0;
}

// How long libcurl lets a connection take when no connect time-out is set.
constexpr int kLibcurlConnectTimeoutSeconds = 300;

// The settings a transfer starts with, read from the client once per pass of the worker.
struct TransferSettings {
    int connectTimeout;
    int readTimeout;
    int deadline;
    size_t sizeLimit;
    size_t inFlightSizeLimit;
};

// A libcurl handle set up to perform the transfer; null when libcurl cannot make one.
CURL* setUpTransfer(const CurlLibrary& curl, HttpTransfer& transfer, const TransferSettings& settings) {
    CURL* easy = curl.easy_init();
    if (!easy)
        return nullptr;
    transfer.deadline = std::chrono::seconds(settings.deadline);
    transfer.connectTimeout =
        std::chrono::seconds(settings.connectTimeout > 0 ? settings.connectTimeout : kLibcurlConnectTimeoutSeconds);
    transfer.readTimeout = std::chrono::seconds(settings.readTimeout);
    transfer.lastActivity = std::chrono::steady_clock::now();
    transfer.sizeLimit = settings.sizeLimit;
    transfer.inFlightSizeLimit = settings.inFlightSizeLimit;
    curl.easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeout));
    curl.easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(settings.deadline));
    curl.easy_setopt(easy, CURLOPT_PREREQFUNCTION, startReadClock);
    curl.easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, watchReadTimeout);
    curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // A declared length above the limit fails before any byte of the body arrives.
    if (settings.sizeLimit > 0)
        curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.sizeLimit));
    if (transfer.post) {
        // Without this header libcurl would hold larger bodies back until a "100 Continue".
        transfer.headers = curl.slist_append(nullptr, "Expect:");
        curl.easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer.body.size()));
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
    } else {
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return easy;
}

// Whether libcurl's time-out was the request's deadline: once the connection is ready nothing
// else is left to it; before, the shorter of the deadline and the connect time-out came first.
bool deadlinePassed(const HttpTransfer& transfer) {
    return transfer.deadline.count() > 0 && (transfer.connectionReady || transfer.deadline <= transfer.connectTimeout);
}

std::string timedOutText(const char* what, std::chrono::steady_clock::duration limit) {
    return std::string("Operation timed out: ") + what + " " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
}

// The outcome of a finished transfer as the response will carry it: the HTTP status, or a
// negated libcurl error with its text; the body moves into the result.
HttpResult* resultOf(const CurlLibrary& curl, CURL* easy, CURLcode outcome, HttpTransfer& transfer) {
    HttpResult* result = new HttpResult{transfer.request, 0, std::move(transfer.received), std::string()};
    if (outcome == CURLE_OK) {
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result->code);
        if (result->code >= 400)
            result->error = "HTTP error " + std::to_string(result->code);
    } else if (transfer.sizeFault == HttpTransfer::SizeFault::InFlight) {
        result->code = -static_cast<long>(CURLE_FILESIZE_EXCEEDED);
        result->error = "Response too large: the responses in flight together hold more than " +
                        std::to_string(transfer.inFlightSizeLimit) + " bytes";
    } else if (transfer.sizeFault == HttpTransfer::SizeFault::Response || outcome == CURLE_FILESIZE_EXCEEDED) {
        result->code = -static_cast<long>(CURLE_FILESIZE_EXCEEDED);
        result->error = "Response too large: more than " + std::to_string(transfer.sizeLimit) + " bytes";
        dropBody(transfer, result->data); // libcurl's own check may end it before appendBody's
    } else if (transfer.readTimedOut) {
        result->code = -static_cast<long>(CURLE_OPERATION_TIMEDOUT);
        result->error = timedOutText("nothing received for", transfer.readTimeout);
    } else if (outcome == CURLE_OPERATION_TIMEDOUT && deadlinePassed(transfer)) {
        result->code = -static_cast<long>(CURLE_OPERATION_TIMEDOUT);
        result->error = timedOutText("not finished within", transfer.deadline);
    } else {
        result->code = -static_cast<long>(outcome);
        result->error = transfer.error[0] ? transfer.error : curl.easy_strerror(outcome);
    }
    return result;
}

} // namespace

HttpResponse::HttpResponse(Ref<HttpRequest> request, long code, std::vector<char> data, std::string error)
    : m_request(std::move(request)), m_code(code), m_succeed(code >= 100 && code < 400), m_data(std::move(data)),
      m_error(std::move(error)) {}

HttpClient* HttpClient::getInstance() {
    // Never destroyed: the worker may still be waiting on the multi handle when the process exits.
    static HttpClient* client = new HttpClient;
    return client;
}

HttpClient::HttpClient() = default;

// The worker copies the settings when it starts a transfer, so a change does not reach those
// already running.
void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_connectTimeout = seconds;
}

int HttpClient::getTimeoutForConnect() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connectTimeout;
}

void HttpClient::setTimeoutForRead(int seconds) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_readTimeout = seconds;
}

int HttpClient::getTimeoutForRead() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_readTimeout;
}

void HttpClient::setResponseSizeLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_responseSizeLimit = bytes;
}

size_t HttpClient::getResponseSizeLimit() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_responseSizeLimit;
}

void HttpClient::setInFlightSizeLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_inFlightSizeLimit = bytes;
}

size_t HttpClient::getInFlightSizeLimit() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_inFlightSizeLimit;
}

size_t HttpClient::heldResponseBytes() const {
    return m_heldResponseBytes.load();
}

void HttpClient::setRequestDeadline(int seconds) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_requestDeadline = seconds;
}

int HttpClient::getRequestDeadline() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requestDeadline;
}

void HttpClient::send(HttpRequest* request) {
    if (!request)
        return;
    // Handed to the transfer, which carries them to the worker and back as plain pointers:
    // dispatchResponses or stopWorker adopts them again, on this thread.
    request->retain();
    if (Object* target = request->getTarget())
        target->retain();
    HttpTransfer* transfer = new HttpTransfer;
    transfer->request = request;
    transfer->url = request->getUrl();
    transfer->post = request->getRequestType() == HttpRequest::Type::Post;
    transfer->body = request->getRequestData();
    transfer->heldBytes = &m_heldResponseBytes;
    ++m_outstanding;

    Scheduler* scheduler = Director::sharedDirector()->getScheduler();
    if (!scheduler->isScheduled(schedule_selector(&HttpClient::dispatchResponses), this))
        scheduler->scheduleSelector(schedule_selector(&HttpClient::dispatchResponses), this, 0, false);

    bool startWorker;
    const CurlLibrary* curl;
    void* multi;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_unavailable.empty()) {
            m_finished.push_back(unavailableResult(transfer));
            return;
        }
        m_queued.push_back(transfer);
        startWorker = !m_workerStarted;
        m_workerStarted = true;
        curl = m_curl;
        multi = m_multi;
    }
    if (startWorker) {
        if (m_worker.joinable())
            m_worker.join(); // one that ended because libcurl could not be had
        m_worker = std::thread(&HttpClient::workerLoop, this);
    } else if (multi)
        curl->multi_wakeup(static_cast<CURLM*>(multi)); // else the worker has yet to look at the queue
}

// Takes over the transfer and deletes it. The caller must hold m_lock, which guards m_unavailable.
HttpResult* HttpClient::unavailableResult(HttpTransfer* transfer) const {
    HttpResult* result = new HttpResult{
        transfer->request, -static_cast<long>(CURLE_FAILED_INIT), {}, "HTTP is unavailable: " + m_unavailable};
    delete transfer;
    return result;
}

void HttpClient::dispatchResponses(float) {
    std::deque<HttpResult*> finished;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        finished.swap(m_finished);
    }
    for (HttpResult* result : finished) {
        const size_t bodySize = result->data.size();
        // The target is held until it has been called; the request's reference passes to the
        // response, which goes first.
        const Ref<Object> target = Ref<Object>::adopt(result->request->getTarget());
        const Ref<HttpResponse> response = Ref<HttpResponse>::adopt(new HttpResponse(
            Ref<HttpRequest>::adopt(result->request), result->code, std::move(result->data), std::move(result->error)));
        delete result;
        SEL_HttpResponse selector = response->getHttpRequest()->getSelector();
        if (target && selector)
            (target.get()->*selector)(this, response.get());
        m_heldResponseBytes.fetch_sub(bodySize);
        --m_outstanding;
    }
    if (m_outstanding == 0)
        Director::sharedDirector()->getScheduler()->unscheduleSelector(
            schedule_selector(&HttpClient::dispatchResponses), this);
}

// The worker thread's own state: libcurl, its multi handle and the transfers running on it.
struct HttpWorker {
    const CurlLibrary& curl;
    CURLM* multi;
    std::unordered_map<CURL*, HttpTransfer*> running;
};

void HttpClient::workerLoop() {
    std::unique_ptr<HttpWorker> worker = openWorker();
    if (!worker)
        return;
    while (!stopRequested()) {
        startQueuedTransfers(*worker);
        int active = 0;
        worker->curl.multi_perform(worker->multi, &active);
        finishDoneTransfers(*worker);
        // Woken early by curl_multi_wakeup when a request is queued or the worker is to stop.
        worker->curl.multi_poll(worker->multi, nullptr, 0, 1000, nullptr);
    }
    closeWorker(*worker);
}

bool HttpClient::stopRequested() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stopRequested;
}

void HttpClient::closeWorker(HttpWorker& worker) {
    for (auto& [easy, transfer] : worker.running) {
        worker.curl.multi_remove_handle(worker.multi, easy);
        worker.curl.easy_cleanup(easy);
        worker.curl.slist_free_all(transfer->headers);
        finish(new HttpResult{transfer->request, -static_cast<long>(CURLE_ABORTED_BY_CALLBACK),
                              std::move(transfer->received), "the HTTP client has stopped"});
        delete transfer;
    }
    worker.running.clear();
    std::lock_guard<std::mutex> lock(m_lock);
    m_multi = nullptr;
    worker.curl.multi_cleanup(worker.multi);
}

void HttpClient::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_workerStarted)
            return;
        m_stopRequested = true;
        if (m_multi)
            m_curl->multi_wakeup(static_cast<CURLM*>(m_multi)); // else it has yet to look at the flag
    }
    if (m_worker.joinable())
        m_worker.join();
    std::deque<HttpTransfer*> queued;
    std::deque<HttpResult*> finished;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        queued.swap(m_queued);
        finished.swap(m_finished);
        m_stopRequested = false;
        m_workerStarted = false;
    }
    // What was sent and is not delivered lets go of its request and target, as a delivery would.
    auto drop = [this](HttpRequest* request, size_t bodySize) {
        const Ref<Object> target = Ref<Object>::adopt(request->getTarget());
        const Ref<HttpRequest> sent = Ref<HttpRequest>::adopt(request); // goes first, then the target
        m_heldResponseBytes.fetch_sub(bodySize);
        --m_outstanding;
    };
    for (HttpTransfer* transfer : queued) {
        drop(transfer->request, 0);
        delete transfer;
    }
    for (HttpResult* result : finished) {
        drop(result->request, result->data.size());
        delete result;
    }
    Director::sharedDirector()->getScheduler()->unscheduleSelector(schedule_selector(&HttpClient::dispatchResponses),
                                                                   this);
}

std::unique_ptr<HttpWorker> HttpClient::openWorker() {
    // libcurl is loaded here, off the GL thread, the first time a request is sent.
    std::string why;
    const CurlLibrary* curl = curlLibrary(&why);
    CURLM* multi = curl ? curl->multi_init() : nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!multi) {
        m_unavailable = curl ? "libcurl failed to make a multi handle" : why;
        for (HttpTransfer* transfer : m_queued)
            m_finished.push_back(unavailableResult(transfer));
        m_queued.clear();
        return nullptr;
    }
    m_curl = curl;
    m_multi = multi;
    return std::unique_ptr<HttpWorker>(new HttpWorker{*curl, multi, {}});
}

void HttpClient::startQueuedTransfers(HttpWorker& worker) {
    std::deque<HttpTransfer*> starting;
    TransferSettings settings;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        starting.swap(m_queued);
        settings = {m_connectTimeout, m_readTimeout, m_requestDeadline, m_responseSizeLimit, m_inFlightSizeLimit};
    }
    for (HttpTransfer* transfer : starting) {
        CURL* easy = setUpTransfer(worker.curl, *transfer, settings);
        if (!easy) {
            finish(new HttpResult{transfer->request,
                                  -static_cast<long>(CURLE_OUT_OF_MEMORY),
                                  {},
                                  worker.curl.easy_strerror(CURLE_OUT_OF_MEMORY)});
            delete transfer;
            continue;
        }
        worker.curl.multi_add_handle(worker.multi, easy);
        worker.running[easy] = transfer;
    }
}

void HttpClient::finishDoneTransfers(HttpWorker& worker) {
    const CurlLibrary& curl = worker.curl;
    int queuedMessages = 0;
    while (CURLMsg* message = curl.multi_info_read(worker.multi, &queuedMessages)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        CURLcode outcome = message->data.result;
        HttpTransfer* transfer = worker.running[easy];
        worker.running.erase(easy);
        HttpResult* result = resultOf(curl, easy, outcome, *transfer);
        curl.multi_remove_handle(worker.multi, easy);
        curl.easy_cleanup(easy);
        curl.slist_free_all(transfer->headers);
        delete transfer;
        finish(result);
    }
}

void HttpClient::finish(HttpResult* result) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_finished.push_back(result);
}

} // namespace engine
