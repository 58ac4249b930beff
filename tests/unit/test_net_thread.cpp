// The network thread: its start and end, delivery without any manual pass, and scripts working
// on sessions from the GL thread while the thread runs (the case ThreadSanitizer watches).
#include "../net/NetLuaPrelude.h"
#include "../net/NetPeers.h"
#include "../net/NetTestSupport.h"
#include "TestSupport.h"
#include "net/GSession.h"

#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using VELD::GSession;
using VELD::GSessionManager;

// Here the network thread makes the passes, so the tests do not call Tick; the test's own thread
// plays the GL thread, delivering events and running scripts.
class NetThread : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::setVirtualNow(1000000000000LL); // connect time-outs stay out of the way
        host = std::make_unique<nettest::LuaHost>();
        ASSERT_EQ(host->run(nettest::kSessionPrelude), "");
    }
    void TearDown() override {
        // The thread must end first, or it would go on working on sessions while CleanUp destroys
        // them. The Lua state goes last, as the sessions' handlers live in it. A test may have
        // ended the thread already, since a further exitNetThread does nothing.
        GSessionManager::exitNetThread();
        GSessionManager::CleanUp();
        host.reset();
    }
    // Frames: deliver, then let the script's per-frame function run, until cond holds.
    template <class Cond> bool framesUntil(Cond cond) {
        return nettest::stepUntil(
            [this] {
                GSessionManager::Run();
                // frame is defined by the churn test alone; without it the script does nothing.
                host->run("if frame then frame() end");
            },
            cond);
    }

    std::unique_ptr<nettest::LuaHost> host;
};

TEST_F(NetThread, StartsOnceDeliversOnItsOwnAndEnds) {
    // Set up before the start, so that the thread's first line is caught.
    test::LogCapture log;
    ASSERT_EQ(GSessionManager::initNetThread(), 0);
    // A second start answers 0 like the first but leaves the running thread as it is, which the
    // count at the end confirms.
    EXPECT_EQ(GSessionManager::initNetThread(), 0);
    EXPECT_TRUE(nettest::eventually([&] { return log.count("tcp thread is running ...") >= 1; }));
    EXPECT_EQ(log.count("tcp thread mutex init ..."), 2u);

    netpeer::Peer peer(netpeer::packetBehaviour());
    ASSERT_EQ(host->run("a = GSession:create() watch(a, 'a') cutPackets(a, 'a') "
                        "a:Connect('127.0.0.1', " +
                        std::to_string(peer.port()) + ")"),
              "");
    ASSERT_TRUE(framesUntil([&] { return host->eval("events[1]") == "a conn 0"; }));
    // take() empties the list, so the wait below cannot find an old entry.
    host->run("take() sendPacket(a, 'ping')");
    // Looks at the newest entry, since the send event may be noted before the reply has come back.
    ASSERT_TRUE(framesUntil([&] { return host->eval("events[#events]").find("packets") != std::string::npos; }));
    EXPECT_EQ(host->eval("events[#events]"), "a packets ping left 0");
    EXPECT_EQ(peer.records(), std::vector<std::string>{"1 2 ping"}) << "the peer found the framing sound";

    GSessionManager::exitNetThread();
    EXPECT_TRUE(nettest::eventually([&] { return log.count("tcp thread is dealloc ...") == 1; }));
    EXPECT_EQ(log.count("tcp thread is running ..."), 1u) << "the second start started nothing";
}

TEST_F(NetThread, ExitWaitsForTheThreadWhichCanStartAgain) {
    test::LogCapture log;
    for (size_t round = 1; round <= 2; ++round) {
        ASSERT_EQ(GSessionManager::initNetThread(), 0);
        GSessionManager::exitNetThread();
        // Read without waiting, unlike in the test above: the line has to be there when
        // exitNetThread returns.
        EXPECT_EQ(log.count("tcp thread is dealloc ..."), round) << "ended before exitNetThread returned";
        EXPECT_EQ(log.count("tcp thread is running ..."), round);
    }
    GSessionManager::exitNetThread(); // a thread already ended: nothing to do
}

// A released session's step stays in the sessions table; pcall swallows the error it then raises,
// so the other steps of the frame still run.
TEST_F(NetThread, ScriptsChurnSessionsWhileTheThreadRuns) {
    ASSERT_EQ(GSessionManager::initNetThread(), 0);
    netpeer::Peer peer(netpeer::echoBehaviour());
    // Twelve sessions each send numbered packets and check that they come back in order; every
    // third one, once done, is released from its own receive handler and replaced by a new one.
    ASSERT_EQ(host->run(R"(
        port = )" + std::to_string(peer.port()) +
                        R"(
        done, errors, replaced = 0, 0, 0
        local function start(name)
            local s = GSession:create(1, 1)
            local sent, expected = 0, 1
            s:setOnConn(function() end)
            s:setOnRecv(function(self, zero, cache)
                while true do
                    local p = ProtoPack:toProtoPack(cache)
                    if not p then break end
                    local n = tonumber(p:readString())
                    ProtoPack:release(p)
                    if n ~= expected then errors = errors + 1 end
                    expected = expected + 1
                end
                if expected > 40 then
                    done = done + 1
                    if name % 3 == 0 and replaced < 4 then
                        replaced = replaced + 1
                        GSession:release(self)
                        start(100 + name)
                    end
                end
            end)
            s:Connect("127.0.0.1", port)
            sessions[#sessions + 1] = function()
                if GSession.getStatus(s) == 0 and sent < 40 then
                    sent = sent + 1
                    sendPacket(s, tostring(sent))
                end
            end
        end
        sessions = {}
        for i = 1, 12 do start(i) end
        function frame()
            for _, step in ipairs(sessions) do pcall(step) end
        end
    )"),
              "");
    // Twelve sessions plus four replacements make 16. Sessions 3, 6, 9 and 12 are replaced by 103,
    // 106, 109 and 112, none of them a multiple of 3, so a replacement is not replaced in turn.
    ASSERT_TRUE(framesUntil([&] { return host->number("done") >= 16; }));
    // errors counts the packets whose number was not the next expected one, so it shows loss,
    // repetition and wrong order alike.
    EXPECT_EQ(host->number("errors"), 0);
    EXPECT_EQ(host->number("replaced"), 4);
    // Four released and four started leave the number at 12.
    EXPECT_EQ(GSessionManager::sessionCount(), 12u);
}

} // namespace
