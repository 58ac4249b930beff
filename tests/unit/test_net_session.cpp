// Sessions driven pass by pass (GSessionManager::Tick) against loopback peers, with their events
// delivered to Lua handlers by GSessionManager::Run: the state machine, the 4096-byte passes, the
// connect time-out, one event per kind and frame, and sessions released during a dispatch.
#include "../net/NetLuaPrelude.h"
#include "../net/NetPeers.h"
#include "../net/NetTestSupport.h"
#include "TestSupport.h"
#include "net/GSession.h"

#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using VELD::GSession;
using VELD::GSessionManager;

// In milliseconds. The value lies below 2^31 (2147483648), so the 32-bit tick of tests that keep
// this start stays positive even 10001 ms later.
constexpr long long kStartMs = 1000000000;

// No network thread is started here, so a session moves on when the test calls Tick, and its
// handlers run when the test calls dispatch. Between the two, events wait as raised flags, which
// is why a test can choose what one dispatch sees.
class NetSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock stands still unless a test moves it: no connect times out by accident.
        setMillis(kStartMs);
        host = std::make_unique<nettest::LuaHost>();
        ASSERT_EQ(host->run(nettest::kSessionPrelude), "");
    }
    void TearDown() override {
        // The sessions go before the Lua state, because they hold handlers that live in it.
        GSessionManager::CleanUp();
        host.reset();
    }

    // A session made by a script, as the global `name`, with handlers that note its events.
    GSession* make(const std::string& name) {
        // EXPECT rather than ASSERT, because gtest's fatal checks cannot stand in a function that
        // returns a value. The name is both the Lua global and the prefix of the noted events, as
        // in 'a conn 0'.
        EXPECT_EQ(host->run(name + " = GSession:create() watch(" + name + ", '" + name + "')"), "");
        return host->object<GSession>(name.c_str());
    }
    // Connected, and accepted by the peer, so that what the test injects reaches this session.
    GSession* connected(const std::string& name, const netpeer::Peer& peer) {
        // Counted before the connect, since the peer may already hold other sessions: for a second
        // session the wait below is for 2 > 1.
        size_t accepted = peer.accepted();
        GSession* session = make(name);
        EXPECT_EQ(session->Connect("127.0.0.1", peer.port()), 0);
        EXPECT_TRUE(tickUntil([&] { return session->getStatus() == GSession::STATUS_OPEN; }));
        EXPECT_EQ(dispatch(), name + " conn 0");
        // The kernel can complete the handshake before the peer's accept, so an open session alone
        // does not mean that the peer has a connection to inject into.
        EXPECT_TRUE(nettest::eventually([&] { return peer.accepted() > accepted; }));
        return session;
    }
    // Makes passes without calling Run, so the events they raise stay pending until dispatch.
    // Callers check the result, as the condition may not come true.
    template <class Cond> bool tickUntil(Cond cond) {
        return nettest::stepUntil([] { GSessionManager::Tick(); }, cond);
    }
    // One frame's delivery; the events it produced.
    std::string dispatch() {
        // Handlers note their events as they run; take() then hands over the notes and empties the
        // list, so a dispatch with nothing pending gives an empty string.
        GSessionManager::Run();
        return host->eval("take()");
    }
    // The engine clock counts in microseconds, hence the factor: 1000000000 ms becomes
    // 1000000000000.
    void setMillis(long long ms) { engine::Time::setVirtualNow(ms * 1000); }

    std::unique_ptr<nettest::LuaHost> host;
};

TEST_F(NetSession, ANewSessionIsClosedWithTheDefaultUnits) {
    GSession* a = make("a");
    EXPECT_EQ(a->getStatus(), GSession::STATUS_CLOSED);
    EXPECT_EQ(host->number("a:getStatus()"), 1);
    // One byte is enough to make the cache allocate, and its size then shows the unit.
    a->getRecvCache()->writeInt8(1);
    EXPECT_EQ(a->getRecvCache()->getSize(), 32u * 1024) << "32 KiB units";
    // The arguments are the receive and send units in KiB, in this order.
    EXPECT_EQ(host->run("b = GSession:create(2, 4)"), "");
    GSession* b = host->object<GSession>("b");
    b->getRecvCache()->writeInt8(1);
    b->getSendCache()->writeInt8(1);
    EXPECT_EQ(b->getRecvCache()->getSize(), 2u * 1024);
    EXPECT_EQ(b->getSendCache()->getSize(), 4u * 1024);
    EXPECT_EQ(host->run("c = GSession:create(-4)"), "");
    GSession* c = host->object<GSession>("c");
    c->getRecvCache()->writeInt8(1);
    EXPECT_EQ(c->getRecvCache()->getSize(), 1024u) << "a negative unit counts as the smallest";
    EXPECT_EQ(GSessionManager::sessionCount(), 3u);
}

TEST_F(NetSession, ConnectAnswersAndConnectsToAnEchoPeer) {
    netpeer::Peer peer(netpeer::echoBehaviour());
    GSession* a = make("a");
    EXPECT_EQ(a->Connect("127.0.0.1", peer.port()), 0);
    EXPECT_EQ(a->getStatus(), GSession::STATUS_CONNECTING);
    // The packet is refused, its separator queued (SendOver works whatever the status).
    EXPECT_EQ(host->number("sendPacket(a, 'early')"), -1) << "not open yet";
    ASSERT_TRUE(tickUntil([&] { return a->getStatus() == GSession::STATUS_OPEN; }));
    EXPECT_EQ(dispatch(), "a conn 0");

    EXPECT_EQ(host->number("sendPacket(a, 'hello')"), 0);
    const int bytes = 1 + (1 + 8 + 1 + 5 + 1); // early separator; size code, head, field, separator
    ASSERT_TRUE(tickUntil([&] { return a->getBytesRecv() == bytes; }));
    EXPECT_EQ(dispatch(), "a send 17, a recv 17");
    EXPECT_EQ(a->getBytesSent(), bytes);
}

TEST_F(NetSession, ConnectFailuresGiveTheirEvents) {
    netpeer::RefusedPort refused;
    GSession* a = make("a");
    int result = a->Connect("127.0.0.1", refused.port());
    EXPECT_TRUE(result == 0 || result == -2) << "a refusal may be known at once";
    ASSERT_TRUE(tickUntil([&] { return a->getStatus() == GSession::STATUS_CLOSED; }));
    EXPECT_EQ(dispatch(), "a shut 0");

    // The reserved .invalid domain does not resolve, so this fails inside Connect, without a pass,
    // and still raises the shutdown event.
    EXPECT_EQ(host->number("a:Connect('no-such-host.invalid', 80)"), -2);
    EXPECT_EQ(a->getStatus(), GSession::STATUS_CLOSED);
    EXPECT_EQ(dispatch(), "a shut 0");

    // No descriptor left for a socket: the else event with code 4.
    a->Close();
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free number. With the soft limit set to it, the next descriptor is
    // refused: if 7 is free, a limit of 7 allows 0 to 6, which are all taken. The session must be
    // closed before this, or Connect would free its old socket and have a number below the limit.
    int lowestFree = dup(0);
    close(lowestFree);
    rlimit exhausted = limit;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    result = a->Connect("127.0.0.1", refused.port());
    // Restored at once, before the checks, so that later code can open descriptors again.
    setrlimit(RLIMIT_NOFILE, &limit);
    // -1 stands for a socket that could not be made, against -2 for a connect that failed.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dispatch(), "a else 4");
}

TEST_F(NetSession, ReconnectingClosesTheSocketLeftOpenByAFailedConnect) {
    GSession* a = make("a");
    EXPECT_EQ(a->Connect("no-such-host.invalid", 80), -2);
    // A new descriptor gets the lowest free number. It stays the same through the loop only if
    // Connect closes the old socket before it opens the next; a leaked one would push the number
    // up.
    int descriptor = a->getSocket().getSocket();
    EXPECT_GE(descriptor, 0) << "left open until Close";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->Connect("no-such-host.invalid", 80), -2);
        EXPECT_EQ(a->getSocket().getSocket(), descriptor) << "the old descriptor was freed and reused";
    }
    netpeer::Peer peer(netpeer::echoBehaviour());
    EXPECT_EQ(a->Connect("127.0.0.1", peer.port()), 0);
    EXPECT_TRUE(tickUntil([&] { return a->getStatus() == GSession::STATUS_OPEN; }));
}

// The connect start and the moments checked, in milliseconds of the virtual clock.
struct TimeOutCase {
    const char* name;
    long long startMs;
};

class NetSessionTimeOut : public NetSession, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(NetSessionTimeOut, ASilentPeerEndsAfterTenSecondsWithElseCode3) {
    netpeer::SilentListener silent;
    const long long start = GetParam().startMs;
    setMillis(start);
    GSession* a = make("a");
    ASSERT_EQ(a->Connect("127.0.0.1", silent.port()), 0);
    // The limit itself is still in time: at +10000 the session keeps connecting, and at +10001 it
    // ends. One pass per moment is enough, as the decision depends on the clock and not on the
    // number of passes.
    for (long long at : {start, start + 5000, start + 10000}) {
        setMillis(at);
        GSessionManager::Tick();
        EXPECT_EQ(a->getStatus(), GSession::STATUS_CONNECTING) << "at +" << at - start << " ms";
    }
    // One empty dispatch covers the three passes, since an event raised by any of them would still
    // be pending.
    EXPECT_EQ(dispatch(), "");
    // In the Wrap case the tick is now 9996 (4294967291 + 10001 - 4294967296), less than the
    // start; the elapsed time comes out as 10001 only when the subtraction wraps too.
    setMillis(start + 10001);
    GSessionManager::Tick();
    EXPECT_EQ(a->getStatus(), GSession::STATUS_CLOSED);
    EXPECT_EQ(a->getElseCode(), 3);
    EXPECT_EQ(dispatch(), "a else 3");
}

INSTANTIATE_TEST_SUITE_P(Ticks, NetSessionTimeOut,
                         ::testing::Values(TimeOutCase{"Plain", kStartMs},
                                           // The 32-bit tick turns negative 5 ms after the start.
                                           TimeOutCase{"SignChange", (1LL << 31) - 5},
                                           // The tick wraps to 0 5 ms after the start.
                                           TimeOutCase{"Wrap", (1LL << 32) - 5}),
                         [](const ::testing::TestParamInfo<TimeOutCase>& info) { return info.param.name; });

TEST_F(NetSession, SendMsgQueuesWhatItIsGiven) {
    netpeer::Behaviour sink;
    sink.onData = [](netpeer::Peer&, netpeer::Connection& c) { c.in.clear(); };
    netpeer::Peer peer(sink);
    GSession* a = make("a");
    VELD::xbuf* b = VELD::xbuf::create();
    b->writeString(reinterpret_cast<const uint8_t*>("abcdef"), 6);
    // -1 tells of a session that is not open, -2 below of bad arguments.
    EXPECT_EQ(a->SendMsg(b, -1), -1) << "closed";
    EXPECT_EQ(a->getSendCache()->getLen(), 0u);
    EXPECT_EQ(a->Connect("127.0.0.1", peer.port()), 0);
    EXPECT_EQ(a->SendMsg(b, -1), -1) << "connecting";
    ASSERT_TRUE(tickUntil([&] { return a->getStatus() == GSession::STATUS_OPEN; }));

    struct Case {
        VELD::xbuf* buffer;
        int n;
        int result;
        uint32_t queued;
    };
    // A count of -1 means the whole buffer, while 0, other negative counts and a null buffer are
    // refused with -2. A count beyond the content is cut to it: 100 queues 6.
    for (const Case& c : {Case{nullptr, -1, -2, 0}, Case{b, 0, -2, 0}, Case{b, -5, -2, 0}, Case{b, -1, 0, 6},
                          Case{b, 3, 0, 3}, Case{b, 100, 0, 6}}) {
        // No pass runs in this loop, so nothing leaves the queue, whose length goes 0, 0, 0, 6, 9,
        // 15. Comparing with the length before the call isolates one case.
        uint32_t before = a->getSendCache()->getLen();
        EXPECT_EQ(a->SendMsg(c.buffer, c.n), c.result) << "n = " << c.n;
        EXPECT_EQ(a->getSendCache()->getLen() - before, c.queued) << "n = " << c.n;
    }
    EXPECT_EQ(b->getLen(), 6u) << "the buffer is not consumed";
    VELD::xbuf::release(b);
}

TEST_F(NetSession, ASeparatorQueuedWhileClosedGoesFirstAfterTheNextConnect) {
    netpeer::Behaviour recorder;
    recorder.onData = [](netpeer::Peer& peer, netpeer::Connection& c) {
        peer.record(c.in);
        c.in.clear();
    };
    netpeer::Peer peer(recorder);
    GSession* a = make("a");
    EXPECT_EQ(host->run("a:SendOver()"), "");
    // The byte stays in the send cache across the connect, which must not empty it; the peer's
    // first record below proves that it went out.
    EXPECT_EQ(a->getSendCache()->getLen(), 1u);
    EXPECT_EQ(a->Connect("127.0.0.1", peer.port()), 0);
    ASSERT_TRUE(tickUntil([&] { return a->getBytesSent() == 1; }));
    ASSERT_TRUE(nettest::eventually([&] { return !peer.records().empty(); }));
    EXPECT_EQ(peer.records()[0], std::string(1, '\0'));
}

TEST_F(NetSession, TenThousandBytesGoOutInPassesOfAtMost4096AndOneSendEvent) {
    netpeer::Behaviour sink;
    sink.onData = [](netpeer::Peer&, netpeer::Connection& c) { c.in.clear(); };
    netpeer::Peer peer(sink);
    GSession* a = connected("a", peer);
    test::LogCapture log;
    // Without a count SendMsg takes the whole buffer. The script can release it straight away
    // because the send cache has its own copy.
    ASSERT_EQ(host->run("b = xbuf:create() b:writeString(string.rep('x', 10000), 10000) "
                        "result = a:SendMsg(b) xbuf:release(b)"),
              "");
    ASSERT_EQ(host->number("result"), 0);
    // The passes happen with no dispatch in between, so their send events fold into one that
    // reports the sum.
    ASSERT_TRUE(tickUntil([&] { return a->getBytesSent() == 10000; }));
    EXPECT_EQ(dispatch(), "a send 10000");
    int writes = 0, total = 0;
    for (const std::string& line : log.all()) {
        int sent = 0;
        if (sscanf(line.c_str(), "socket send: %d", &sent) != 1)
            continue;
        ++writes;
        EXPECT_LE(sent, 4096);
        // A failed attempt can log a negative number, which counts as a write but must not lower
        // the total.
        total += sent > 0 ? sent : 0;
    }
    // 10000 bytes need at least three passes (4096 + 4096 + 1808); a socket that takes less at a
    // time makes it more, so the number is not fixed.
    EXPECT_GE(writes, 3);
    EXPECT_EQ(total, 10000);
    EXPECT_EQ(a->getSendCache()->getLen(), 0u);
}

TEST_F(NetSession, TwoReceiptsBeforeAFrameGiveOneReceiveEventWithBothPackets) {
    netpeer::Peer peer{netpeer::Behaviour()};
    GSession* a = connected("a", peer);
    ASSERT_EQ(host->run("cutPackets(a, 'a')"), "");
    std::string first = netpeer::buildPacket(1, 2, 0, {"one"});
    std::string second = netpeer::buildPacket(1, 2, 0, {"two"});
    peer.inject([first](netpeer::Connection& c) { c.out += first; });
    // Waiting for the first packet's bytes keeps the receipts apart; injected together, both
    // packets could arrive in one receipt and the test would show nothing about merging.
    ASSERT_TRUE(tickUntil([&] { return a->getBytesRecv() == static_cast<int>(first.size()); }));
    peer.inject([second](netpeer::Connection& c) { c.out += second + std::string(1, '\0'); });
    ASSERT_TRUE(tickUntil([&] { return a->getBytesRecv() == static_cast<int>(first.size() + second.size() + 1); }));
    EXPECT_EQ(dispatch(), "a packets one+two left 1") << "one event; the trailing separator waits";
}

TEST_F(NetSession, APacketSplitAcrossTwoReceiptsWaitsInTheCache) {
    netpeer::Peer peer{netpeer::Behaviour()};
    GSession* a = connected("a", peer);
    ASSERT_EQ(host->run("cutPackets(a, 'a')"), "");
    std::string packet = netpeer::buildPacket(1, 2, 0, {"hello world"});
    size_t half = packet.size() / 2;
    peer.inject([&](netpeer::Connection& c) { c.out += packet.substr(0, half); });
    ASSERT_TRUE(tickUntil([&] { return a->getBytesRecv() == static_cast<int>(half); }));
    // The event comes for an incomplete packet too. Nothing is cut, hence the empty list between
    // the two spaces, and the bytes stay where they are.
    EXPECT_EQ(dispatch(), "a packets  left " + std::to_string(half));
    peer.inject([&](netpeer::Connection& c) { c.out += packet.substr(half); });
    ASSERT_TRUE(tickUntil([&] { return a->getBytesRecv() == static_cast<int>(packet.size()); }));
    EXPECT_EQ(dispatch(), "a packets hello world left 0");
}

// With a packet limit, a session whose next packet announces more is closed (shutdown event, log
// line) once that packet is at the front of its cache; without one it buffers what is announced.
TEST_F(NetSession, APacketLimitClosesASessionWhoseNextPacketAnnouncesMore) {
    netpeer::Peer peer{netpeer::Behaviour()};
    GSession* a = connected("a", peer);
    GSession* b = connected("b", peer);
    ASSERT_EQ(
        host->run("a:setPacketLimit(1000) "
                  "function cutAll(name) return function(self, zero, cache) local n = 0 "
                  "  for p in function() return ProtoPack:toProtoPack(cache) end do n = n + 1 ProtoPack:release(p) end "
                  "  note(name .. ' cut ' .. n .. ' left ' .. cache:getLen()) end end "
                  "a:setOnRecv(cutAll('a')) b:setOnRecv(cutAll('b'))"),
        "");
    EXPECT_EQ(host->number("a:getPacketLimit()"), 1000);
    EXPECT_EQ(host->number("b:getPacketLimit()"), 0) << "off unless set";
    // 988 field bytes plus 12 of framing make exactly 1000, the largest packet the limit lets
    // through.
    const std::string fits = netpeer::buildPacket(1, 2, 0, {std::string(988, 'f')});
    ASSERT_EQ(fits.size(), 1000u);
    const std::string corrupt = std::string("\0\xEF\xFF\xFF\xFF", 5) + std::string(20, 'x'); // 270 MB announced
    test::LogCapture log;
    peer.inject([&](netpeer::Connection& c) { c.out += fits + corrupt; });
    const int total = static_cast<int>(fits.size() + corrupt.size());
    ASSERT_TRUE(tickUntil([&] { return a->getBytesRecv() == total && b->getBytesRecv() == total; }));
    EXPECT_EQ(a->getStatus(), GSession::STATUS_OPEN) << "a packet of exactly the limit is taken";
    // Cutting the first packet is what brings the oversized one to the front; its 25 bytes less
    // the separator are the 24 left.
    EXPECT_EQ(dispatch(), "a cut 1 left 24, b cut 1 left 24"); // the separator went with the packet
    // One pass is enough: a sees the announced size, while b, with no limit, waits for the rest.
    GSessionManager::Tick();
    EXPECT_EQ(a->getStatus(), GSession::STATUS_CLOSED);
    EXPECT_EQ(b->getStatus(), GSession::STATUS_OPEN);
    EXPECT_EQ(log.all(), std::vector<std::string>{"GSession: a packet of 270549123 bytes is above the packet limit of "
                                                  "1000 bytes; the session is closed"});
    EXPECT_EQ(dispatch(), "a shut 0");
}

struct LossCase {
    const char* name;
    netpeer::Behaviour (*behaviour)();
    const char* events;
};

class NetSessionLoss : public NetSession, public ::testing::WithParamInterface<LossCase> {};

TEST_P(NetSessionLoss, TheLostConnectionGivesAShutdownAndEmptyCaches) {
    netpeer::Peer peer(GetParam().behaviour());
    GSession* a = connected("a", peer);
    // 1 + 8 + 1 + 3 + 1 = 14 bytes with the separator, the number the send event reports.
    EXPECT_EQ(host->number("sendPacket(a, 'bye')"), 0);
    ASSERT_TRUE(tickUntil([&] { return a->getStatus() == GSession::STATUS_CLOSED; }));
    // The close empties both caches but not the raised flags, which is how a receive event can
    // come with 0 bytes.
    EXPECT_EQ(a->getRecvCache()->getLen(), 0u);
    EXPECT_EQ(a->getSendCache()->getLen(), 0u);
    EXPECT_EQ(dispatch(), GetParam().events);
    EXPECT_EQ(host->number("sendPacket(a, 'again')"), -1);
}

netpeer::Behaviour packetThenClose() {
    return netpeer::closingBehaviour(netpeer::buildPacket(1, 2, 0, {"last"}));
}

netpeer::Behaviour resetOnData() {
    netpeer::Behaviour b;
    b.onData = [](netpeer::Peer&, netpeer::Connection& c) { c.reset = true; };
    return b;
}

// Events are delivered in the order connect, shutdown, send, receive, else. The peer's last
// packet raised the receive flag before the close; its handler finds the cache emptied.
INSTANTIATE_TEST_SUITE_P(Peers, NetSessionLoss,
                         ::testing::Values(LossCase{"CloseAfterAPacket", packetThenClose,
                                                    "a shut 0, a send 14, a recv 0"},
                                           LossCase{"Reset", resetOnData, "a shut 0, a send 14"}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; });

TEST_F(NetSession, EventsWithoutAHandlerAreDroppedForGood) {
    netpeer::Peer peer(netpeer::echoBehaviour());
    ASSERT_EQ(host->run("a = GSession:create()"), "");
    GSession* a = host->object<GSession>("a");
    EXPECT_EQ(a->Connect("127.0.0.1", peer.port()), 0);
    ASSERT_TRUE(tickUntil([&] { return a->isRaised(GSession::EVENT_CONN); }));
    GSessionManager::Run();
    // Run lowers the flag whether or not a handler takes the event, so the handlers set below do
    // not get it late.
    EXPECT_FALSE(a->isRaised(GSession::EVENT_CONN));
    ASSERT_EQ(host->run("watch(a, 'a')"), "");
    EXPECT_EQ(dispatch(), "");
}

TEST_F(NetSession, SetUnRegClearsOneHandlerOrAll) {
    struct Case {
        const char* call;
        bool cleared[5];
    };
    // A number from 0 to 4 clears that handler; -1 and a missing argument clear all five; 7 names
    // no handler and clears nothing. A fraction is cut off, so 4.9 means 4.
    for (const Case& c :
         {Case{"a:setUnReg(2)", {false, false, true, false, false}},
          Case{"a:setUnReg(-1)", {true, true, true, true, true}}, Case{"a:setUnReg()", {true, true, true, true, true}},
          Case{"a:setUnReg(7)", {false, false, false, false, false}},
          Case{"a:setUnReg(4.9)", {false, false, false, false, true}}}) {
        // A new session for each call, with its handlers set by watch, so that no case sees what
        // an earlier one cleared.
        GSession* a = make("a");
        ASSERT_EQ(host->run(c.call), "") << c.call;
        for (int i = 0; i < GSession::EVENT_COUNT; ++i)
            EXPECT_EQ(a->getHandler(static_cast<GSession::Event>(i)) == 0, c.cleared[i]) << c.call << " handler " << i;
    }
}

TEST_F(NetSession, HandlersMayReleaseSessionsDuringTheDispatch) {
    netpeer::Peer peer(netpeer::echoBehaviour());
    GSession* a = connected("a", peer);
    GSession* b = connected("b", peer);
    // a's send handler releases b (not yet dispatched), creates c and releases a itself; a's
    // receive event and all of b's never reach a handler.
    ASSERT_EQ(host->run(R"(
        a:setOnSend(function(self)
            GSession:release(b)
            c = GSession:create()
            GSession:release(self)
            local ok, err = pcall(self.getStatus, self)
            note("a released; " .. tostring(err))
        end))"),
              "");
    // sendPacket gives 0 or -1, so a sum of 0 means that both went through.
    EXPECT_EQ(host->number("sendPacket(a, 'x') + sendPacket(b, 'y')"), 0);
    ASSERT_TRUE(tickUntil([&] { return a->getBytesRecv() > 0 && b->getBytesRecv() > 0; }));
    // The one note comes from a's send handler. The call on the released session raises a Lua
    // error, which pcall turns into the message.
    EXPECT_EQ(dispatch(), "a released; invalid 'self' in function 'getStatus'");
    EXPECT_EQ(GSessionManager::sessionCount(), 1u);
    EXPECT_EQ(host->number("c:getStatus()"), 1) << "c, made during the dispatch, is a live session";
    EXPECT_EQ(dispatch(), "");
}

TEST_F(NetSession, ASessionReleasedFromItsShutdownHandlerIsGone) {
    netpeer::Peer peer(resetOnData());
    GSession* a = connected("a", peer);
    // Replaces the noting shutdown handler. Shutdown comes before send in the delivery order, so
    // the release happens while the send event is still pending.
    ASSERT_EQ(host->run("a:setOnShut(function(self) GSession:release(self) note('gone') end)"), "");
    EXPECT_EQ(host->number("sendPacket(a, 'x')"), 0);
    ASSERT_TRUE(tickUntil([&] { return a->getStatus() == GSession::STATUS_CLOSED; }));
    EXPECT_EQ(dispatch(), "gone") << "the send event after the shutdown is not delivered";
    EXPECT_EQ(GSessionManager::sessionCount(), 0u);
    EXPECT_EQ(host->run("GSession:release(a)"), "") << "releasing again is ignored";
}

} // namespace
