// Network figures: a packet's round trip from a script's send through a loopback echo peer to
// its receive handler, in frames and milliseconds of a real 24 fps frame loop; the GL thread's
// heap calls per frame in a steady packet echo; how long an echo takes to reach the receive
// cache; bulk throughput through one session; and what 500 idle sessions cost the GL thread's
// per-frame Run() and the network thread's pass.
#include "../tests/net/NetPeers.h"
#include "AllocationCounter.h"
#include "luahost/GLuaExt.h"
#include "net/GSession.h"
#include "script/Registration.h"

#include "engine/base/Log.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using VELD::GSession;
using VELD::GSessionManager;

const auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 24));

void discardLogLine(std::string_view) {}

// The runtime as the app starts it (network thread, Lua host with every module) and an echo peer.
struct NetRuntime {
    NetRuntime() {
        engine::setLogSink(discardLogLine); // one line per socket send
        GSessionManager::initNetThread();
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
        lua_register(L, "nowMs", [](lua_State* state) {
            lua_pushnumber(state, std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count());
            return 1;
        });
    }
    ~NetRuntime() {
        GSessionManager::CleanUp();
        GSessionManager::exitNetThread();
        VELD::GLuaExt::releaseLuaEngine();
        engine::setLogSink(nullptr);
    }
    void run(const std::string& code) {
        if (luaL_dostring(L, code.c_str()) != 0) {
            fprintf(stderr, "bench_net: %s\n", lua_tostring(L, -1));
            lua_settop(L, 0);
        }
    }
    double number(const char* global) {
        lua_getglobal(L, global);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    template <class Cond> void waitUntil(Cond cond) {
        while (!cond())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    netpeer::Peer peer{netpeer::echoBehaviour(), 2048};
    lua_State* L;
};

// A script sends one packet at the end of a frame (where tick handlers run); the iteration ends
// in the frame whose Run() delivered the echo to the receive handler.
void ScriptRoundTripAt24Fps(benchmark::State& state) {
    NetRuntime rt;
    rt.run("port = " + std::to_string(rt.peer.port()) + R"(
        s = GSession:create()
        s:setOnRecv(function(self, zero, cache)
            local p = ProtoPack:toProtoPack(cache)
            if p then
                echo = { frame = frame, ms = nowMs() - sentAt }
                received = 1
                ProtoPack:release(p)
            end
        end)
        s:Connect("127.0.0.1", port)
        frame = 0
        function sendNow()
            local p = ProtoPack:create()
            p:setApId(1) p:setFuncId(2) p:writeString("ping", 4)
            local b = ProtoPack:toXBuf(p)
            sentFrame, sentAt, received = frame, nowMs(), 0
            s:SendMsg(b, -1) s:SendOver()
            xbuf:release(b) ProtoPack:release(p)
        end)");
    auto next = Clock::now();
    int frame = 0;
    auto runFrame = [&] {
        std::this_thread::sleep_until(next += kFrame);
        lua_pushnumber(rt.L, ++frame);
        lua_setglobal(rt.L, "frame");
        GSessionManager::Run();
    };
    rt.run("connected = 0 s:setOnConn(function() connected = 1 end)");
    while (!rt.number("connected"))
        runFrame();
    double frames = 0, ms = 0, nextFrame = 0, worst = 0;
    for (auto _ : state) {
        rt.run("sendNow()");
        do
            runFrame();
        while (!rt.number("received"));
        rt.run("f, m = echo.frame - sentFrame, echo.ms");
        double f = rt.number("f");
        frames += f;
        ms += rt.number("m");
        nextFrame += f == 1 ? 1 : 0;
        worst = std::max(worst, f);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames / n;
    state.counters["worst_frames"] = worst;
    state.counters["ms"] = ms / n;
    state.counters["next_frame_share"] = nextFrame / n;
}
BENCHMARK(ScriptRoundTripAt24Fps)->Iterations(72)->Unit(benchmark::kMillisecond);

// A script sends a packet every frame and cuts the echoes off its receive cache, through pooled
// packs and buffers; counted are the heap calls of the GL thread (the script, the bindings and
// Run()) once the echo is steady. Frames are 5 ms apart: the echo keeps up, and the count does
// not depend on the pace.
void PacketEchoHeapCallsPerFrame(benchmark::State& state) {
    NetRuntime rt;
    rt.run("port = " + std::to_string(rt.peer.port()) + R"(
        s = GSession:create()
        echoes = 0
        s:setOnRecv(function(self, zero, cache)
            local p = ProtoPack:toProtoPack(cache)
            while p do
                if p:readInt32() >= 0 then echoes = echoes + 1 end
                ProtoPack:release(p)
                p = ProtoPack:toProtoPack(cache)
            end
        end)
        s:Connect("127.0.0.1", port)
        function frameStep(n)
            local p = ProtoPack:create()
            p:setApId(1) p:setFuncId(2) p:writeInt32(n)
            local b = ProtoPack:toXBuf(p)
            s:SendMsg(b, -1) s:SendOver()
            xbuf:release(b) ProtoPack:release(p)
        end)");
    lua_State* L = rt.L;
    int frame = 0;
    auto runFrame = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lua_getglobal(L, "frameStep");
        lua_pushinteger(L, ++frame);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            fprintf(stderr, "bench_net: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        GSessionManager::Run();
    };
    rt.run("connected = 0 s:setOnConn(function() connected = 1 end)");
    while (!rt.number("connected"))
        runFrame();
    for (int i = 0; i < 100; ++i) // pools, caches and the Lua state at their working sizes
        runFrame();
    const double echoesBefore = rt.number("echoes");
    const long long before = bench::allocationsOnThisThread();
    for (auto _ : state)
        runFrame();
    const long long heapCalls = bench::allocationsOnThisThread() - before;
    state.counters["gl_heap_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(heapCalls), benchmark::Counter::kAvgIterations);
    state.counters["echoes_per_frame"] =
        benchmark::Counter(rt.number("echoes") - echoesBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(PacketEchoHeapCallsPerFrame)->Iterations(400)->Unit(benchmark::kMillisecond);

GSession* connectedSession(NetRuntime& rt, int recvUnit = 32) {
    GSession* session = GSession::create(recvUnit, 32);
    session->Connect("127.0.0.1", rt.peer.port());
    rt.waitUntil([&] { return session->getStatus() == GSession::STATUS_OPEN; });
    return session;
}

// Native send on the GL thread until the echo is in the receive cache: the network thread's
// reaction to queued bytes and to a readable socket.
void EchoIntoReceiveCache(benchmark::State& state) {
    NetRuntime rt;
    GSession* session = connectedSession(rt);
    VELD::xbuf* packet = VELD::xbuf::create();
    packet->writeString(reinterpret_cast<const uint8_t*>("0123456789abcdef"), 16);
    VELD::SessionLock& lock = GSessionManager::mutex();
    for (auto _ : state) {
        session->SendMsg(packet, -1);
        for (;;) {
            std::lock_guard<VELD::SessionLock> held(lock);
            if (session->getRecvCache()->getLen() >= 16) {
                session->getRecvCache()->destoryData(16);
                break;
            }
        }
    }
    VELD::xbuf::release(packet);
}
BENCHMARK(EchoIntoReceiveCache)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Bytes through one session: 1 MiB queued, echoed and consumed from the receive cache.
void BulkEchoThroughOneSession(benchmark::State& state) {
    NetRuntime rt;
    GSession* session = connectedSession(rt, 1024);
    const uint32_t chunk = 1 << 20;
    VELD::xbuf* data = VELD::xbuf::create();
    std::vector<uint8_t> bytes(chunk, 'x');
    data->writeData(bytes.data(), chunk);
    VELD::SessionLock& lock = GSessionManager::mutex();
    for (auto _ : state) {
        session->SendMsg(data, -1);
        uint32_t back = 0;
        while (back < chunk) {
            {
                std::lock_guard<VELD::SessionLock> held(lock);
                uint32_t held_bytes = session->getRecvCache()->getLen();
                session->getRecvCache()->destoryData(held_bytes);
                back += held_bytes;
            }
            std::this_thread::yield();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chunk);
    VELD::xbuf::release(data);
}
BENCHMARK(BulkEchoThroughOneSession)->Unit(benchmark::kMillisecond)->UseRealTime();

struct IdleSessions {
    explicit IdleSessions(NetRuntime& rt) {
        for (int i = 0; i < 500; ++i)
            sessions.push_back(connectedSession(rt));
    }
    std::vector<GSession*> sessions;
};

// The GL thread's per-frame delivery with 500 open sessions and nothing to deliver.
void RunWith500IdleSessions(benchmark::State& state) {
    NetRuntime rt;
    IdleSessions idle(rt);
    GSessionManager::Run(); // the connect events
    for (auto _ : state)
        GSessionManager::Run();
}
BENCHMARK(RunWith500IdleSessions)->Unit(benchmark::kMicrosecond);

// One network-thread pass over the same 500 idle sessions (it runs about 30 times a second).
void PassWith500IdleSessions(benchmark::State& state) {
    NetRuntime rt;
    IdleSessions idle(rt);
    for (auto _ : state)
        GSessionManager::Tick();
}
BENCHMARK(PassWith500IdleSessions)->Unit(benchmark::kMicrosecond);

} // namespace
