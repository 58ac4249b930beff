// The engine's HTTP client against a loopback server that keeps connections alive: the read
// time-out of a fresh, a reused and a redirected request; the response size limit against a
// body without an end and one declared too long; the limit on what all responses in flight hold
// together; and the request deadline against a body that trickles in.
#include "engine/base/Object.h"
#include "engine/services/HttpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

// An HTTP/1.1 server on 127.0.0.1 that serves each connection on a thread of its own and keeps
// it open between requests. GET /ok answers "fine"; /moved redirects to /stall; /stall never
// answers; /endless sends chunks until the client goes; /huge declares a body of 1 GiB; /trickle
// declares 1,000 bytes and sends one every 100 ms; /partial declares 8 bytes, sends 4 and stalls.
class KeepAliveServer {
public:
    KeepAliveServer() {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_listener, 16) != 0)
            throw std::runtime_error("cannot listen");
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~KeepAliveServer() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_stopped.notify_all();
        shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        for (std::thread& t : m_connections)
            t.join();
        close(m_listener);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // "<connection> <target>" for every request, in arrival order.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }

private:
    void acceptLoop() {
        for (int index = 0;; ++index) {
            int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            std::lock_guard<std::mutex> lock(m_lock);
            m_connections.emplace_back([this, fd, index] { serve(fd, index); });
        }
    }
    bool stopping() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_stop;
    }
    static bool sendAll(int fd, const std::string& bytes) {
        return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void serve(int fd, int index) {
        timeval tick = {0, 100000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        std::string in;
        char chunk[4096];
        while (!stopping()) {
            size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) {
                ssize_t got = recv(fd, chunk, sizeof chunk, 0);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                    break;
                if (got > 0)
                    in.append(chunk, static_cast<size_t>(got));
                continue;
            }
            std::string target = in.substr(in.find(' ') + 1);
            target = target.substr(0, target.find(' '));
            in.erase(0, end + 4);
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_requests.push_back(std::to_string(index) + " " + target);
            }
            if (target == "/ok") {
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nfine");
            } else if (target == "/moved") {
                sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: /stall\r\nContent-Length: 0\r\n\r\n");
            } else if (target == "/huge") {
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
            } else if (target == "/endless") {
                sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                const std::string piece = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
                while (!stopping() && sendAll(fd, piece)) {
                }
                break;
            } else if (target == "/trickle") {
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
                for (int sent = 0; sent < 1000 && !stopping() && sendAll(fd, "x"); ++sent)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                break;
            } else if (target == "/partial") {
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nfine");
                std::unique_lock<std::mutex> lock(m_lock);
                m_stopped.wait(lock, [this] { return m_stop; });
            } else { // /stall: keeps the connection and says nothing
                std::unique_lock<std::mutex> lock(m_lock);
                m_stopped.wait(lock, [this] { return m_stop; });
            }
        }
        close(fd);
    }

    int m_listener = -1;
    int m_port = 0;
    mutable std::mutex m_lock; // guards m_stop, m_requests, m_connections
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// Records what each response brought.
class Recorder : public engine::Object {
public:
    struct Outcome {
        std::string tag;
        long code;
        size_t bodySize;
        std::string error;
    };
    void onResponse(HttpClient*, HttpResponse* response) {
        outcomes.push_back({response->getHttpRequest()->getTag(), response->getResponseCode(),
                            response->getResponseData().size(), response->getErrorBuffer()});
    }
    std::vector<Outcome> outcomes;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = HttpClient::getInstance();
        client->setTimeoutForRead(1);
    }
    void TearDown() override {
        client->setTimeoutForRead(60);
        client->setResponseSizeLimit(size_t{64} << 20);
        client->setInFlightSizeLimit(size_t{96} << 20);
        client->setRequestDeadline(300);
        recorder->release();
    }
    void get(const std::string& path) {
        HttpRequest* request = new HttpRequest;
        request->setUrl(server.base() + path);
        request->setTag(path);
        request->setResponseCallback(recorder, engine::httpresponse_selector(&Recorder::onResponse));
        client->send(request);
        request->release();
    }
    // Delivers responses, as the GL thread's scheduled step does, until n have arrived (or 20 s).
    bool responses(size_t n) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder->outcomes.size() < n && std::chrono::steady_clock::now() < deadline) {
            client->dispatchResponses();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return recorder->outcomes.size() >= n;
    }

    KeepAliveServer server;
    HttpClient* client = nullptr;
    Recorder* recorder = new Recorder;
};

TEST_F(HttpClientTest, EveryRequestEndsAfterTheReadTimeOutWhetherItsConnectionIsNewOrReused) {
    // Fresh: the first request on a connection of its own.
    get("/stall");
    ASSERT_TRUE(responses(1));
    // Reused: an answered request keeps the connection, and the next one stalls on it.
    get("/ok");
    ASSERT_TRUE(responses(2));
    get("/stall");
    ASSERT_TRUE(responses(3));
    // Redirected: redirects come back as responses; following one by hand reuses the connection.
    get("/moved");
    ASSERT_TRUE(responses(4));
    get("/stall");
    ASSERT_TRUE(responses(5));

    const auto& out = recorder->outcomes;
    EXPECT_EQ(out[0].code, -28) << out[0].error;
    EXPECT_EQ(out[0].error, "Operation timed out: nothing received for 1 s");
    EXPECT_EQ(out[1].code, 200);
    EXPECT_EQ(out[1].bodySize, 4u);
    EXPECT_EQ(out[2].code, -28) << out[2].error;
    EXPECT_EQ(out[3].code, 302);
    EXPECT_EQ(out[4].code, -28) << out[4].error;
    // The stalls after /ok and /moved came on the connections those requests had used.
    std::vector<std::string> seen = server.requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].substr(0, seen[2].find(' ')), seen[1].substr(0, seen[1].find(' '))) << seen[1] << ", " << seen[2];
    EXPECT_EQ(seen[4].substr(0, seen[4].find(' ')), seen[3].substr(0, seen[3].find(' '))) << seen[3] << ", " << seen[4];
}

TEST_F(HttpClientTest, AResponseAboveTheSizeLimitEndsWithAnErrorAndNoBody) {
    EXPECT_EQ(client->getResponseSizeLimit(), size_t{64} << 20);
    client->setResponseSizeLimit(1 << 20);
    client->setTimeoutForRead(10); // the endless body never pauses: only the limit can end it
    get("/endless");
    get("/huge");
    get("/ok");
    ASSERT_TRUE(responses(3));
    for (const Recorder::Outcome& outcome : recorder->outcomes) {
        if (outcome.tag == "/ok") {
            EXPECT_EQ(outcome.code, 200);
            continue;
        }
        EXPECT_EQ(outcome.code, -63) << outcome.tag << ": " << outcome.error;
        EXPECT_EQ(outcome.error, "Response too large: more than 1048576 bytes") << outcome.tag;
        EXPECT_EQ(outcome.bodySize, 0u) << outcome.tag;
    }
    // A body exactly at the limit is whole.
    client->setResponseSizeLimit(4);
    get("/ok");
    ASSERT_TRUE(responses(4));
    EXPECT_EQ(recorder->outcomes[3].code, 200);
    EXPECT_EQ(recorder->outcomes[3].bodySize, 4u);
}

TEST_F(HttpClientTest, ResponsesInFlightTogetherHoldNoMoreThanTheirLimit) {
    EXPECT_EQ(client->getInFlightSizeLimit(), size_t{96} << 20);
    client->setResponseSizeLimit(8 << 20);
    client->setInFlightSizeLimit(1 << 20);
    client->setTimeoutForRead(10); // only a size limit ends an endless body
    const size_t endless = 30;
    for (size_t i = 0; i < endless; ++i)
        get("/endless");
    ASSERT_TRUE(responses(endless));
    for (const Recorder::Outcome& outcome : recorder->outcomes) {
        EXPECT_EQ(outcome.code, -63) << outcome.error;
        EXPECT_EQ(outcome.error, "Response too large: the responses in flight together hold more than 1048576 bytes");
        EXPECT_EQ(outcome.bodySize, 0u);
    }
    EXPECT_EQ(client->heldResponseBytes(), 0u) << "a failed response gives its bytes back";

    // The four bytes a stalled request holds fill a limit of 4, and the next body fails.
    client->setInFlightSizeLimit(4);
    client->setTimeoutForRead(2);
    get("/partial");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (client->heldResponseBytes() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(client->heldResponseBytes(), 4u);
    get("/ok");
    ASSERT_TRUE(responses(endless + 2));
    for (size_t i = endless; i < endless + 2; ++i) {
        const Recorder::Outcome& outcome = recorder->outcomes[i];
        if (outcome.tag == "/ok") {
            EXPECT_EQ(outcome.code, -63);
            EXPECT_EQ(outcome.error, "Response too large: the responses in flight together hold more than 4 bytes");
        } else {
            EXPECT_EQ(outcome.code, -28) << outcome.error;
            EXPECT_EQ(outcome.bodySize, 4u);
        }
    }
    EXPECT_EQ(client->heldResponseBytes(), 0u) << "a delivered response gives its bytes back";
}

TEST_F(HttpClientTest, ATrickleEndsAtTheRequestDeadlineThoughEachByteRestartsTheReadTimeOut) {
    EXPECT_EQ(client->getRequestDeadline(), 300);
    client->setRequestDeadline(2); // the read time-out is 1 s, and a byte comes every 100 ms
    get("/trickle");
    get("/ok");
    ASSERT_TRUE(responses(2));
    const Recorder::Outcome& ok = recorder->outcomes[0];
    const Recorder::Outcome& trickle = recorder->outcomes[1];
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(trickle.code, -28) << trickle.error;
    EXPECT_EQ(trickle.error, "Operation timed out: not finished within 2 s");
    EXPECT_GT(trickle.bodySize, 0u) << "the part received comes with it";
    EXPECT_LT(trickle.bodySize, 1000u);
}

} // namespace

namespace {

TEST_F(HttpClientTest, StoppingTheWorkerDropsWhatIsNotDeliveredAndALaterRequestStartsAnother) {
    const unsigned recorderReferences = recorder->retainCount();
    get("/ok");
    get("/stall");
    // /ok is answered and waits for delivery, /stall is running.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.requests().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client->stopWorker();
    EXPECT_EQ(client->outstandingCount(), 0u);
    EXPECT_EQ(client->heldResponseBytes(), 0u);
    EXPECT_EQ(recorder->retainCount(), recorderReferences) << "the dropped requests let go of their target";
    client->dispatchResponses();
    EXPECT_TRUE(recorder->outcomes.empty()) << "no response is delivered after the stop";

    get("/ok");
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(recorder->outcomes[0].code, 200);
    client->stopWorker();
    client->stopWorker(); // and again with nothing running
}

} // namespace
