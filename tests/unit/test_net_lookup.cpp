// Host-name lookups and the manager's lock: a Connect made by a tick handler or by a session
// handler (inside the dispatch, which holds the lock) looks its name up without the lock, so the
// network thread serves the other sessions meanwhile; Connect's results stay as they were.
//
// The resolver is this executable's own getaddrinfo: "slow.lookup.test" answers 127.0.0.1 and
// "slow.missing.test" no address, each after 800 ms; every other name goes to the C library's.
#include "../net/NetLuaPrelude.h"
#include "../net/NetPeers.h"
#include "../net/NetTestSupport.h"
#include "net/GSession.h"
#include "script/DirectorExt.h"

#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct SlowLookups {
    std::atomic<int> count{0};
    std::atomic<bool> underTheLock{false}; // a slow lookup ran while its thread held the manager's lock
    std::atomic<Clock::rep> start{0}, end{0};
};
SlowLookups g_lookups;

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** answer) {
    using Resolver = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Resolver library = reinterpret_cast<Resolver>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const bool found = node && strcmp(node, "slow.lookup.test") == 0;
    if (!found && !(node && strcmp(node, "slow.missing.test") == 0))
        return library(node, service, hints, answer);
    if (VELD::GSessionManager::mutex().heldByThisThread())
        g_lookups.underTheLock = true;
    g_lookups.start = Clock::now().time_since_epoch().count();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    g_lookups.end = Clock::now().time_since_epoch().count();
    ++g_lookups.count;
    return found ? library("127.0.0.1", service, hints, answer) : EAI_NONAME;
}

namespace {

using VELD::GSession;
using VELD::GSessionManager;

// Sends a kilobyte every 5 ms: a session that keeps receiving, slowly enough that its cache stays small.
netpeer::Behaviour trickleBehaviour() {
    netpeer::Behaviour b;
    b.onSent = [](netpeer::Peer&, netpeer::Connection& c) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.out.assign(1024, '\0');
    };
    return b;
}

class NetLookup : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::setVirtualNow(1000000000000LL); // connect time-outs stay out of the way
        host = std::make_unique<nettest::LuaHost>();
        ASSERT_EQ(host->run(nettest::kSessionPrelude), "");
        ASSERT_EQ(GSessionManager::initNetThread(), 0);
        g_lookups.count = 0;
        g_lookups.underTheLock = false;
        // The streaming session, whose bytes show that the network thread goes on.
        ASSERT_EQ(
            host->run("stream = GSession:create() stream:setOnRecv(function(self, zero, cache) cache:resetBuf() end) "
                      "stream:Connect('127.0.0.1', " +
                      std::to_string(trickle.port()) + ")"),
            "");
        stream = host->object<GSession>("stream");
        ASSERT_TRUE(framesUntil([&] { return bytesStreamed() > 0; }));
    }
    void TearDown() override {
        GSessionManager::exitNetThread();
        GSessionManager::CleanUp();
        VELD::DirectorExt::releaseRes();
        host.reset();
    }
    int bytesStreamed() {
        std::lock_guard<VELD::SessionLock> lock(GSessionManager::mutex());
        return stream->getBytesRecv();
    }
    template <class Cond> bool framesUntil(Cond cond) {
        return nettest::stepUntil(
            [] {
                GSessionManager::Run();
                VELD::DirectorExt::tickHandle();
            },
            cond);
    }
    // Runs frame() on the GL thread while another thread samples the streaming session's bytes
    // under the manager's lock every 10 ms; true when, during the slow lookup, it took the lock
    // again and again and saw the bytes grow.
    template <class Frame> bool networkWentOnDuringTheLookup(Frame frame) {
        std::atomic<bool> done{false};
        std::mutex samplesLock; // guards samples
        std::vector<std::pair<Clock::rep, int>> samples;
        std::thread sampler([&] {
            while (!done) {
                int bytes = bytesStreamed();
                std::lock_guard<std::mutex> lock(samplesLock);
                samples.emplace_back(Clock::now().time_since_epoch().count(), bytes);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        frame();
        done = true;
        sampler.join();
        int inside = 0, first = -1, last = -1;
        for (const auto& sample : samples) {
            if (sample.first <= g_lookups.start || sample.first >= g_lookups.end)
                continue;
            ++inside;
            first = first < 0 ? sample.second : first;
            last = sample.second;
        }
        if (inside < 20 || last <= first)
            ADD_FAILURE() << samples.size() << " samples, " << inside << " during the lookup, bytes from " << first
                          << " to " << last;
        return inside >= 20 && last > first;
    }

    netpeer::Peer trickle{trickleBehaviour()};
    netpeer::Peer packets{netpeer::packetBehaviour()};
    std::unique_ptr<nettest::LuaHost> host;
    GSession* stream = nullptr;
};

TEST_F(NetLookup, AConnectFromATickHandlerLooksUpWithoutTheLock) {
    ASSERT_EQ(host->run("b = GSession:create() watch(b, 'b') "
                        "tick = DirectorExt:registerTickHandle(function() DirectorExt:unregisterTickHandle(tick) "
                        "  result = b:Connect('slow.lookup.test', " +
                        std::to_string(packets.port()) + ") end, 0)"),
              "");
    EXPECT_TRUE(networkWentOnDuringTheLookup([] { VELD::DirectorExt::tickHandle(); }));
    EXPECT_EQ(g_lookups.count, 1);
    EXPECT_FALSE(g_lookups.underTheLock);
    EXPECT_EQ(host->eval("result"), "0");
    ASSERT_TRUE(framesUntil([&] { return host->eval("events[1]") == "b conn 0"; }));
}

TEST_F(NetLookup, AConnectFromASessionHandlerLetsGoOfTheDispatchLock) {
    netpeer::Peer echo{netpeer::echoBehaviour()};
    ASSERT_EQ(host->run("b, c = GSession:create(), GSession:create() watch(b, 'b') watch(c, 'c') "
                        "a = GSession:create() a:setOnConn(function() "
                        "  note('b ' .. b:Connect('slow.lookup.test', " +
                        std::to_string(packets.port()) +
                        ")) "
                        "  note('c ' .. c:Connect('slow.missing.test', 1)) end) "
                        "a:Connect('127.0.0.1', " +
                        std::to_string(echo.port()) + ")"),
              "");
    // The connect event comes in a dispatch: both lookups run inside it.
    EXPECT_TRUE(networkWentOnDuringTheLookup([&] {
        nettest::eventually([&] {
            GSessionManager::Run();
            return g_lookups.count == 2;
        });
    }));
    EXPECT_FALSE(g_lookups.underTheLock);
    // Connect's results are the ones it always gave: connecting, then connected; and a connect that
    // could not start, with its shutdown event.
    ASSERT_TRUE(framesUntil([&] { return host->eval("#events") == "4"; }));
    EXPECT_EQ(host->eval("(function() table.sort(events) return table.concat(events, ', ') end)()"),
              "b 0, b conn 0, c -2, c shut 0");
}

} // namespace
