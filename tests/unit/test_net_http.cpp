// The engine's HTTP client and GHttpSender against a loopback HTTP server: the three request
// kinds, what the handler receives, HTTP and transport failures, time-outs and the deadline,
// several requests at once, and delivery on the GL thread by the scheduled step.
#include "../net/NetPeers.h"
#include "../net/NetTestSupport.h"
#include "TestSupport.h"
#include "net/GHttpSender.h"

#include "engine/base/Director.h"
#include "engine/services/CurlLibrary.h"
#include "engine/services/HttpClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::HttpClient;
using VELD::GHttpSender;

// Sends requests from Lua through the HTTP sender to a loopback server and checks what comes back
// to the script. This recorder script turns each response into one line of eight fields split by
// "|": label, whether self is the sender, tag, code, body, error text, base and count. Responses
// reach the handler only while the test updates the scheduler, so the tests send first, then step
// until enough lines have arrived. Client and sender are shared by all tests, which is why each
// test waits at its end until no request is outstanding.
constexpr const char* kRecorder = R"lua(
responses = {}
sender = GHttpSender:sharedInst()
function record(label)
    return function(self, tag, code, body, err, base, count)
        responses[#responses + 1] = string.format("%s|%s|%s|%s|%s|%s|%s|%s", label, tostring(self == sender), tag,
            tostring(code), body:readString(body:getLen()), err, base, tostring(count))
        xbuf:release(body)
    end
end
sender:registerScriptOnResponse(record("h1"))
)lua";

class NetHttp : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<nettest::LuaHost>();
        ASSERT_EQ(host->run(kRecorder), "");
        // The server is a member and so already exists here; its port is known only at run time.
        base = "http://127.0.0.1:" + std::to_string(server.port());
    }
    void TearDown() override {
        // Nothing may stay queued for the next test's handler.
        EXPECT_TRUE(deliverUntil([] { return HttpClient::getInstance()->outstandingCount() == 0; }));
        // The handler belongs to the Lua state, so it is taken off before the host goes away.
        GHttpSender::sharedInst()->registerScriptOnResponse(0);
        host.reset();
    }
    // Frames of the scheduler, which runs the client's delivery step, until cond holds.
    template <class Cond> bool deliverUntil(Cond cond) {
        return nettest::stepUntil([] { engine::Director::sharedDirector()->getScheduler()->update(0); }, cond);
    }
    bool responses(size_t n) {
        // Counts the lines in the script's table; more than n is accepted too, so tests must check
        // the contents themselves.
        return deliverUntil([&] { return host->number("#responses") >= n; });
    }
    std::string response(int i) { return host->eval("responses[" + std::to_string(i) + "]"); }

    netpeer::Peer server{netpeer::httpBehaviour()};
    std::string base;
    std::unique_ptr<nettest::LuaHost> host;
};

TEST_F(NetHttp, GetJoinsBaseAndPathAndCarriesTheCallerValuesBack) {
    test::LogCapture log;
    ASSERT_EQ(host->run("sender:httpGet('" + base + "', 'a/b.txt', 3)"), "");
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForConnect(), 20);
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 60);
    ASSERT_TRUE(responses(1));
    // The path serves as the tag, and the base and the number 3 return unchanged. The empty field
    // after the body is the error text.
    EXPECT_EQ(response(1), "h1|true|a/b.txt|200|GET /a/b.txt||" + base + "|3");
    EXPECT_EQ(server.records(), std::vector<std::string>{"GET /a/b.txt "});
    EXPECT_EQ(log.count("response tag: a/b.txt code: 200"), 1u);
    EXPECT_FALSE(engine::Director::sharedDirector()->getScheduler()->isScheduled(
        engine::schedule_selector(&HttpClient::dispatchResponses), HttpClient::getInstance()))
        << "the delivery step ends with the last outstanding request";
}

TEST_F(NetHttp, PostsCarryTheirBodyAsTagAndNoCallerValues) {
    ASSERT_EQ(host->run("sender:httpPost('" + base + "/form', 'name=x&y=1')"), "");
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(response(1), "h1|true|name=x&y=1|200|name=x&y=1|||0");

    // The buffer holds 2 + 1 + 2 = 5 bytes with a zero in the middle, while the call asks for 100.
    ASSERT_EQ(host->run("b = xbuf:create() b:writeString('ab', 2) b:writeInt8(0) b:writeString('cd', 2) "
                        "sender:httpPostBinary('" +
                        base + "/bin', b, 100) xbuf:release(b)"),
              "");
    ASSERT_TRUE(responses(2));
    EXPECT_EQ(host->eval("responses[2]:sub(1, 8)"), "h1|true|");
    // find returns the start, the end and then the capture, so select(3, ...) picks out the tag.
    EXPECT_EQ(host->eval("select(3, responses[2]:find('^h1|true|(ab)|200|'))"), "ab") << "the tag ends at the zero";
    std::vector<std::string> requests = server.records();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "POST /form name=x&y=1");
    // The explicit length 15 is 10 for "POST /bin " plus the five body bytes; without it the
    // literal would end at its zero.
    EXPECT_EQ(requests[1], std::string("POST /bin ab\0cd", 15)) << "all five bytes, n capped to the buffer";

    // Nothing is sent for a nil buffer.
    ASSERT_EQ(host->run("sender:httpPostBinary('" + base + "/bin', nil, 4)"), "");
    EXPECT_EQ(HttpClient::getInstance()->outstandingCount(), 0u);
}

TEST_F(NetHttp, FailuresReachTheHandlerWithACodeAndAnErrorText) {
    // Supplies a port on which connecting is refused.
    netpeer::RefusedPort refused;
    ASSERT_EQ(host->run("sender:httpGet('" + base + "', 'missing', 1)"), "");
    ASSERT_EQ(host->run("sender:httpGet('http://127.0.0.1:" + std::to_string(refused.port()) + "', 'x', 2)"), "");
    ASSERT_EQ(host->run("sender:httpGet('file:///etc', 'hostname', 3)"), "");
    ASSERT_TRUE(responses(3));
    // The three requests may finish in any order. Sorting puts them by tag, hostname, missing, x,
    // and the indexes below rely on that.
    ASSERT_EQ(host->run("table.sort(responses)"), "");
    EXPECT_EQ(response(2), "h1|true|missing|404|not found|HTTP error 404|" + base + "|1");
    // Transport failures carry libcurl's error number with a minus sign, which keeps them apart
    // from HTTP codes: 7 is a refused connection, and 1 below is an unsupported protocol.
    EXPECT_EQ(host->eval("responses[3]:match('^h1|true|x|(%-%d+)|')"), "-7") << response(3);
    EXPECT_EQ(host->eval("responses[3]:match('^h1|true|x|%-%d+||([^|]+)|')").empty(), false)
        << "an error text and an empty body: " << response(3);
    EXPECT_EQ(host->eval("responses[1]:match('^h1|true|hostname|(%-%d+)||')"), "-1")
        << "only http and https: " << response(1);
}

TEST_F(NetHttp, AStalledTransferEndsAfterTheReadTimeOutWhileOthersGoOn) {
    HttpClient* client = HttpClient::getInstance();
    int readTimeout = client->getTimeoutForRead();
    // Set before the request is sent, and put back later because the client is shared with the
    // other tests.
    client->setTimeoutForRead(1);
    ASSERT_EQ(host->run("sender:httpPost('" + base + "/stall', 'slow')"), "");
    // The second request goes out only once the server has seen the first, so the two really
    // overlap.
    ASSERT_TRUE(nettest::eventually([&] { return server.records().size() == 1; }));
    ASSERT_EQ(host->run("sender:httpPost('" + base + "/quick', 'fast')"), "");
    ASSERT_TRUE(responses(2));
    client->setTimeoutForRead(readTimeout);
    EXPECT_EQ(response(1), "h1|true|fast|200|fast|||0") << "the second request did not wait for the first";
    // 28 is libcurl's number for a time-out, again with a minus sign.
    EXPECT_EQ(host->eval("responses[2]:match('^h1|true|slow|(%-%d+)|')"), "-28") << response(2);
}

TEST_F(NetHttp, ARequestPastItsDeadlineReachesTheHandlerWithTheTimeOutCodeAndText) {
    HttpClient* client = HttpClient::getInstance();
    int deadline = client->getRequestDeadline();
    client->setRequestDeadline(1); // the read time-out stays far longer
    ASSERT_EQ(host->run("sender:httpPost('" + base + "/stall', 'late')"), "");
    ASSERT_TRUE(responses(1));
    client->setRequestDeadline(deadline);
    EXPECT_EQ(response(1), "h1|true|late|-28||Operation timed out: not finished within 1 s||0");
}

// A connect that gets no answer ends at the shorter of the connect time-out and the deadline,
// and the text says which.
TEST_F(NetHttp, AnUnansweredConnectEndsAtTheConnectTimeOutOrTheDeadlineWhicheverIsShorter) {
    HttpClient* client = HttpClient::getInstance();
    int connectTimeout = client->getTimeoutForConnect(), deadline = client->getRequestDeadline();
    netpeer::SilentListener silent;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
    client->setTimeoutForConnect(1);
    client->setRequestDeadline(3);
    ASSERT_EQ(host->run("sender:httpPost('" + url + "', 'connect')"), "");
    ASSERT_TRUE(responses(1));
    client->setTimeoutForConnect(3);
    client->setRequestDeadline(1);
    ASSERT_EQ(host->run("sender:httpPost('" + url + "', 'deadline')"), "");
    ASSERT_TRUE(responses(2));
    client->setTimeoutForConnect(connectTimeout);
    client->setRequestDeadline(deadline);
    EXPECT_EQ(host->eval("responses[1]:match('^h1|true|connect|(%-%d+)||')"), "-28") << response(1);
    EXPECT_EQ(response(1).find("not finished within"), std::string::npos) << response(1);
    EXPECT_EQ(response(2), "h1|true|deadline|-28||Operation timed out: not finished within 1 s||0");
}

TEST_F(NetHttp, ResponsesWithoutAHandlerAreLoggedAndDropped) {
    test::LogCapture log;
    GHttpSender::sharedInst()->registerScriptOnResponse(0);
    ASSERT_EQ(host->run("sender:httpPost('" + base + "/x', 'unheard')"), "");
    // With no handler nothing reaches the script's table, so the log line is the only sign that
    // the response was delivered.
    ASSERT_TRUE(deliverUntil([&] { return log.count("response tag: unheard code: 200") == 1; }));
    EXPECT_EQ(host->number("#responses"), 0);
}

TEST_F(NetHttp, ANewHandlerServesTheRequestsAlreadySent) {
    // Both calls run in one script with no scheduler step between them, so the response cannot be
    // delivered before h2 has replaced h1.
    ASSERT_EQ(host->run("sender:httpPost('" + base + "/x', 'early') sender:registerScriptOnResponse(record('h2'))"),
              "");
    ASSERT_TRUE(responses(1));
    EXPECT_EQ(response(1), "h2|true|early|200|early|||0");
}

TEST_F(NetHttp, ScriptArgumentsAreChecked) {
    struct Case {
        const char* call;
        const char* error;
    };
    // Covers too few and too many arguments, a missing self and values of the wrong type. Each
    // must raise a Lua error naming the function or the expected type.
    for (const Case& c :
         {Case{"sender:httpGet('u', 'p')", "error in function 'GHttpSender_httpGet'."},
          Case{"sender:httpGet('u', 'p', 1, 2)", "error in function 'GHttpSender_httpGet'."},
          Case{"GHttpSender.httpGet(nil, 'u', 'p', 1)", "invalid 'self' in function 'GHttpSender_httpGet'"},
          Case{"sender:httpPost('u')", "error in function 'httpPost'."},
          Case{"sender:httpPostBinary('u', 'text', 1)", "error in function 'httpPostBinary'."},
          Case{"sender:registerScriptOnResponse(nil)", "'[not function]' expected"},
          Case{"GHttpSender.sharedInst({})", "error in function 'sharedInst'."}}) {
        std::string error = host->run(c.call);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << " gave: " << error;
    }
    EXPECT_EQ(HttpClient::getInstance()->outstandingCount(), 0u) << "nothing was sent";
}

// libcurl is opened on the first request; a library that is missing or is not libcurl is
// refused with the reason, and the system's libcurl is complete.
TEST(CurlLibrary, IsOpenedOnlyWhenComplete) {
    engine::CurlLibrary library{};
    std::string why;
    EXPECT_FALSE(engine::loadCurlLibrary("libveld-no-such-library.so", &library, &why));
    EXPECT_NE(why.find("libveld-no-such-library.so"), std::string::npos) << why;
    // A real library without libcurl's functions: it opens, but must be refused at the first name
    // that is not found.
    EXPECT_FALSE(engine::loadCurlLibrary("libz.so.1", &library, &why));
    EXPECT_EQ(why, "no curl_global_init in libz.so.1");
    why.clear();
    // Stops the test on null, since the next line calls through the returned table.
    ASSERT_NE(engine::curlLibrary(&why), nullptr) << why;
    EXPECT_STREQ(engine::curlLibrary(&why)->easy_strerror(CURLE_OK), "No error");
}

} // namespace
