// soak_net: the network load test (make soak). Sessions to a loopback echo peer exchange
// numbered packets at 10 per second each, through the script API and a real 24 fps frame loop,
// and must get every packet back in order. With --faults the peer resets, stalls or sends
// garbage to a tenth of the sessions; they must see exactly that, and the others carry on. With
// --flood the peer sends to every session as fast as loopback allows, and the run reports how long
// each frame waited for the manager's lock, which the network thread's passes hold back to back.
//
//   soak_net [--sessions N] [--seconds S] [--faults | --flood]     exit status 0 when the run passed
#include "NetPeers.h"
#include "luahost/GLuaExt.h"
#include "net/GSession.h"
#include "script/Registration.h"

#include "engine/base/Log.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Loading this chunk creates and connects the sessions at once, so the globals it reads have to be
// set in the same state beforehand. After that soakFrame, drained and report are called from main.
// faultOf has to agree with the peer's rule for which client gets which fault: of 500 sessions, 17
// expect a reset, 17 a stall and 16 garbage, leaving 450 healthy. A gap in the sequence is counted
// once, because expected moves on to seq + 1: after 1, packet 3 adds one to disorder and expected
// becomes 4. Nothing then looks lost, so the verdict checks both figures.
constexpr const char* kScript = R"lua(
-- Set by the harness: SESSIONS, PORT, FAULTS, SEND_FRAMES.
local PAYLOAD = string.rep("p", 16)
stats = { connected = 0, sent = 0, echoed = 0, disorder = 0, shut = 0, elses = 0, bad = 0,
          unexpectedShut = 0, unexpectedBad = 0, nextFrame = 0, later = 0, maxFrames = 0 }
local frameNow = 0

local function faultOf(i)
    if not FAULTS or i % 10 ~= 9 then return "none" end
    local r = i % 30
    if r == 9 then return "reset" elseif r == 19 then return "stall" else return "garbage" end
end

sessions = {}
for i = 0, SESSIONS - 1 do
    local s = GSession:create()
    local st = { i = i, fault = faultOf(i), sent = 0, expected = 1, open = false, dead = false, bad = false }
    sessions[#sessions + 1] = st
    st.session = s
    s:setOnConn(function() st.open = true stats.connected = stats.connected + 1 end)
    -- No packet of the game is near 1 KiB: a size code announcing more is garbage.
    s:setPacketLimit(1024)
    s:setOnShut(function()
        st.dead = true
        stats.shut = stats.shut + 1
        if st.fault == "garbage" and not st.bad then
            st.bad = true -- closed by the packet limit
            stats.bad = stats.bad + 1
        elseif st.fault ~= "reset" then
            stats.unexpectedShut = stats.unexpectedShut + 1
        end
    end)
    s:setOnElse(function() st.dead = true stats.elses = stats.elses + 1 end)
    s:setOnRecv(function(self, zero, cache)
        if st.bad then return end -- found out already, by the packet limit in this frame's dispatch
        while not st.bad do
            local p = ProtoPack:toProtoPack(cache)
            if not p then break end
            local who, seq, frame = tonumber(p:readString()), p:readInt32(), p:readInt32()
            local sound = p:getApId() == 1 and p:getFuncId() == 2 and p:getDsize() == 4 and who == i
            ProtoPack:release(p)
            if not sound then
                st.bad = true
            else
                if seq ~= st.expected then stats.disorder = stats.disorder + 1 end
                st.expected = seq + 1
                stats.echoed = stats.echoed + 1
                local frames = frameNow - frame
                if frames <= 1 then stats.nextFrame = stats.nextFrame + 1 else stats.later = stats.later + 1 end
                if frames > stats.maxFrames then stats.maxFrames = frames end
            end
        end
        -- Garbage that never forms a packet only grows the cache.
        if cache:getLen() > 1024 then st.bad = true end
        if st.bad then
            stats.bad = stats.bad + 1
            if st.fault ~= "garbage" then stats.unexpectedBad = stats.unexpectedBad + 1 end
            self:Close()
        end
    end)
    s:Connect("127.0.0.1", PORT)
end

local function send(st)
    st.sent = st.sent + 1
    local p = ProtoPack:create()
    p:setApId(1)
    p:setFuncId(2)
    local who = tostring(st.i)
    p:writeString(who, #who)
    p:writeInt32(st.sent)
    p:writeInt32(frameNow)
    p:writeString(PAYLOAD, #PAYLOAD)
    local b = ProtoPack:toXBuf(p)
    st.session:SendMsg(b, -1)
    st.session:SendOver()
    xbuf:release(b)
    ProtoPack:release(p)
    stats.sent = stats.sent + 1
end

function soakFrame(frame)
    frameNow = frame
    if frame > SEND_FRAMES then return end
    for _, st in ipairs(sessions) do
        if st.open and not st.dead and not st.bad then
            -- Ten a second at 24 frames a second, spread over the sessions.
            local due = math.floor((frame + st.i) * 10 / 24) - math.floor((frame + st.i - 1) * 10 / 24)
            for _ = 1, due do send(st) end
        end
    end
end

-- Every session that should still hear its echoes has heard them all.
function drained()
    for _, st in ipairs(sessions) do
        if st.fault == "none" and st.expected - 1 < st.sent then return false end
    end
    return true
end

-- The figures, and whether the run passed.
function report()
    local healthy, lost, resets, resetsSeen, stalls, stallsHeld, garbage, garbageSeen = 0, 0, 0, 0, 0, 0, 0, 0
    for _, st in ipairs(sessions) do
        if st.fault == "none" then
            healthy = healthy + 1
            lost = lost + (st.sent - (st.expected - 1))
        elseif st.fault == "reset" then
            resets = resets + 1
            if st.dead then resetsSeen = resetsSeen + 1 end
        elseif st.fault == "stall" then
            stalls = stalls + 1
            if not st.dead and not st.bad and st.expected - 1 < st.sent then stallsHeld = stallsHeld + 1 end
        else
            garbage = garbage + 1
            if st.bad then garbageSeen = garbageSeen + 1 end
        end
    end
    local lines = {
        string.format("  sessions %d connected %d (healthy %d)", SESSIONS, stats.connected, healthy),
        string.format("  packets sent %d, echoed %d; healthy sessions lost %d, out of order %d",
            stats.sent, stats.echoed, lost, stats.disorder),
        string.format("  echo received on the next frame: %d, later: %d, at most %d frames after sending",
            stats.nextFrame, stats.later, stats.maxFrames),
        string.format("  shutdown events %d (unexpected %d), else events %d, garbage detected %d (unexpected %d)",
            stats.shut, stats.unexpectedShut, stats.elses, stats.bad, stats.unexpectedBad),
    }
    if FAULTS then
        lines[#lines + 1] = string.format("  faults: resets %d/%d seen, stalls %d/%d held, garbage %d/%d seen",
            resetsSeen, resets, stallsHeld, stalls, garbageSeen, garbage)
    end
    local passed = stats.connected == SESSIONS and lost == 0 and stats.disorder == 0 and stats.unexpectedShut == 0
        and stats.unexpectedBad == 0 and stats.elses == 0 and resetsSeen == resets and stallsHeld == stalls
        and garbageSeen == garbage
    return table.concat(lines, "\n"), passed
end
)lua";

// The flood: every session counts what it receives and empties its cache.
constexpr const char* kFloodScript = R"lua(
received, connected = 0, 0
for i = 1, SESSIONS do
    local s = GSession:create()
    s:setOnConn(function() connected = connected + 1 end)
    s:setOnRecv(function(self, zero, cache) received = received + cache:getLen() cache:resetBuf() end)
    s:Connect("127.0.0.1", PORT)
end
)lua";

// Atomic, so lines can be counted from whichever thread logs them while main reads the total.
std::atomic<long> g_logLines{0};

// Drops the text and keeps only the count, so that logging every socket send neither floods the
// output nor slows the run with printing.
void countLogLine(std::string_view) {
    ++g_logLines;
}

// Calls a global Lua function with the frame number and gives the truth of its first result. A
// function that returns nothing, like soakFrame, yields nil and so false. An error is printed and
// also gives false, so a drained that raises counts as not drained yet and the frame loop carries
// on to its limit. The whole Lua stack is cleared on the way out, so a caller must keep nothing of
// its own on it.
bool callGlobal(lua_State* L, const char* name, int frame) {
    lua_getglobal(L, name);
    lua_pushnumber(L, frame);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        fprintf(stderr, "soak_net: %s: %s\n", name, lua_tostring(L, -1));
        lua_settop(L, 0);
        return false;
    }
    // Read before the stack is cleared, since the result lives only there.
    bool result = lua_toboolean(L, -1) != 0;
    lua_settop(L, 0);
    return result;
}

// Takes the values by copy because it sorts them, and the caller's list stays in frame order. The
// rank is in thousandths: for 240 values, 990 picks index 237, while 1000 would give 240 and is
// held to 239, the maximum. An empty list gives 0.
double percentile(std::vector<double> values, size_t permille) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * permille / 1000)];
}

// The flood run: frames at 24 fps, each taking the manager's lock for its dispatch as Run does,
// with the time it waited for it measured.
int runFlood(int sessions, double seconds) {
    netpeer::Peer peer(netpeer::floodBehaviour(), 2048);
    // The peer is already listening and the network thread is started before the script loads,
    // because loading it calls Connect for every session.
    VELD::GSessionManager::initNetThread();
    VELD::GLuaExt::initLuaEngine();
    lua_State* L = VELD::GLuaExt::getLuaState();
    VELD::registerScriptModules(L);
    // Two Lua assignments in one chunk, run ahead of the script, which uses SESSIONS and PORT
    // while it loads.
    std::string setup = "SESSIONS = " + std::to_string(sessions) + " PORT = " + std::to_string(peer.port());
    if (luaL_dostring(L, setup.c_str()) != 0 || luaL_dostring(L, kFloodScript) != 0) {
        fprintf(stderr, "soak_net: %s\n", lua_tostring(L, -1));
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 24));
    // The run is bounded by a number of frames, not by the clock: 60 seconds are 1440 frames, and
    // if frames keep overrunning their slot the run takes longer.
    const int frames = static_cast<int>(seconds * 24);
    std::vector<double> waitMillis, frameMillis;
    auto& lock = VELD::GSessionManager::mutex();
    auto next = Clock::now();
    for (int frame = 1; frame <= frames; ++frame) {
        auto before = Clock::now();
        // Taking the lock here, ahead of Run, separates the time spent waiting for it from the
        // time spent dispatching. Run is then entered with the lock already held by this thread.
        lock.lock();
        auto locked = Clock::now();
        VELD::GSessionManager::Run();
        lock.unlock();
        // Recorded after the unlock, so that growing the lists does not lengthen the time the
        // network thread is kept out.
        waitMillis.push_back(std::chrono::duration<double, std::milli>(locked - before).count());
        frameMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        // The deadline moves on from the previous deadline, not from the present time, so one slow
        // frame does not shift all later ones. If the first frame takes 60 ms, the next deadline
        // is still at about 83 ms and the sleep shrinks to about 23 ms. A deadline already past
        // means no sleep at all.
        next += frameLength;
        std::this_thread::sleep_until(next);
    }
    lua_getglobal(L, "received");
    const double received = lua_tonumber(L, -1);
    lua_getglobal(L, "connected");
    const int connected = static_cast<int>(lua_tonumber(L, -1));
    lua_settop(L, 0);
    double waitTotal = 0;
    for (double ms : waitMillis)
        waitTotal += ms;
    const double worstWait = percentile(waitMillis, 1000);
    printf("soak: %d sessions flooded for %.0f s, %d frames at 24 fps\n", sessions, seconds, frames);
    printf("  connected %d, received %.0f MB\n", connected, received / 1e6);
    printf("  lock wait per frame: mean %.2f ms, 99th percentile %.2f ms, max %.2f ms (goal: at most 5 ms)\n",
           waitTotal / static_cast<double>(waitMillis.size()), percentile(waitMillis, 990), worstWait);
    printf("  frame (lock and dispatch): 99th percentile %.2f ms, max %.2f ms\n", percentile(frameMillis, 990),
           percentile(frameMillis, 1000));
    // Only the connections and the arrival of some data decide the result. The lock wait is
    // printed beside its goal but does not fail the run.
    const bool passed = connected == sessions && received > 0;
    printf("  result: %s\n", passed ? "PASS" : "FAIL");
    // The Lua state goes last, after the sessions and the network thread, because the sessions'
    // handlers are functions living in it.
    VELD::GSessionManager::CleanUp();
    VELD::GSessionManager::exitNetThread();
    VELD::GLuaExt::releaseLuaEngine();
    return passed ? 0 : 1;
}

} // namespace

// Reads the options, then either hands over to the flood run or drives the echo run frame by frame
// and prints its report. The exit status is 0 for a pass, 1 for a failed run or a script that does
// not load, and 2 for bad usage. If both modes are given, the flood is the one that runs.
int main(int argc, char** argv) {
    int sessions = 500;
    double seconds = 60;
    bool faults = false, flood = false;
    for (int i = 1; i < argc; ++i) {
        // The test for a following argument sends a trailing option without its value to the usage
        // message instead of reading past the end.
        if (!strcmp(argv[i], "--sessions") && i + 1 < argc)
            sessions = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = atof(argv[++i]);
        else if (!strcmp(argv[i], "--faults"))
            faults = true;
        else if (!strcmp(argv[i], "--flood"))
            flood = true;
        else {
            fprintf(stderr, "usage: soak_net [--sessions N] [--seconds S] [--faults | --flood]\n");
            return 2;
        }
    }
    // Two descriptors per session in this one process: the session's and the peer's.
    rlimit limit;
    // A process may raise its soft limit up to the hard one without privileges. The default 500
    // sessions need 1000 descriptors before the listener and the rest are counted. A failure here
    // is not reported by itself, but sessions that cannot connect fail the run through the
    // connected count.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    engine::setLogSink(countLogLine); // one line per socket send: counted, not printed
    if (flood)
        return runFlood(sessions, seconds);

    // The faults start after about three seconds of traffic (36 bytes a packet, 10 a second).
    netpeer::Peer peer(faults ? netpeer::faultyEchoBehaviour(1000) : netpeer::echoBehaviour(), 2048);
    VELD::GSessionManager::initNetThread();
    VELD::GLuaExt::initLuaEngine();
    lua_State* L = VELD::GLuaExt::getLuaState();
    VELD::registerScriptModules(L);

    // For 60 seconds this is 1440 frames. The script's due formula sums to exactly 10 packets over
    // any 24 consecutive frames, so a session open throughout sends 600.
    const int sendFrames = static_cast<int>(seconds * 24);
    // FAULTS comes from the same flag that chose the peer's behaviour, so the script expects
    // faults exactly when the peer produces them.
    std::string setup = "SESSIONS = " + std::to_string(sessions) + " PORT = " + std::to_string(peer.port()) +
                        " FAULTS = " + (faults ? "true" : "false") + " SEND_FRAMES = " + std::to_string(sendFrames);
    if (luaL_dostring(L, setup.c_str()) != 0 || luaL_dostring(L, kScript) != 0) {
        fprintf(stderr, "soak_net: %s\n", lua_tostring(L, -1));
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 24));
    // An upper bound of 120 frames, since the loop ends as soon as the healthy sessions have all
    // their echoes.
    const int drainFrames = 5 * 24; // after the last send, time for the last echoes
    std::vector<double> runMicros;
    auto next = Clock::now();
    int frame = 1;
    for (; frame <= sendFrames + drainFrames; ++frame) {
        auto before = Clock::now();
        VELD::GSessionManager::Run();
        // Only Run is timed; the script's sending and the sleep stay out of the figures.
        runMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        callGlobal(L, "soakFrame", frame);
        // Asked only once sending is over, as before that a momentary lull could look like the
        // end. Sessions with a fault are left out of the answer, because a stalled one would never
        // catch up.
        if (frame > sendFrames && callGlobal(L, "drained", frame))
            break;
        next += frameLength;
        std::this_thread::sleep_until(next);
    }

    lua_getglobal(L, "report");
    // Two results are requested, so the text lies at -2 and the verdict at -1.
    lua_pcall(L, 0, 2, 0);
    // Copied into a string of its own, because Lua may free the text once it is off the stack.
    std::string figures = lua_tostring(L, -2) ? lua_tostring(L, -2) : "";
    bool passed = lua_toboolean(L, -1) != 0;
    lua_settop(L, 0);

    // Sorted in place, which the percentile index and the use of back() as the maximum below
    // depend on.
    std::sort(runMicros.begin(), runMicros.end());
    double total = 0;
    for (double us : runMicros)
        total += us;
    // Leaving the loop early keeps frame at the last frame run, while running to the limit leaves
    // it one past. With 1440 sending frames that is 1561, printed as 1560.
    printf("soak: %d sessions, %.0f s of sending at 10 packets/s each%s, %d frames at 24 fps\n", sessions, seconds,
           faults ? ", with faults" : "", frame > sendFrames + drainFrames ? frame - 1 : frame);
    printf("%s\n", figures.c_str());
    printf("  GSessionManager::Run(): mean %.1f us, 99th percentile %.1f us, max %.1f us; socket sends logged %ld\n",
           total / static_cast<double>(runMicros.size()), runMicros[runMicros.size() * 99 / 100], runMicros.back(),
           g_logLines.load());
    printf("  result: %s\n", passed ? "PASS" : "FAIL");

    // The peer outlives this teardown, as it is destroyed only when main returns, so the sessions
    // close while their server is still there.
    VELD::GSessionManager::CleanUp();
    VELD::GSessionManager::exitNetThread();
    VELD::GLuaExt::releaseLuaEngine();
    return passed ? 0 : 1;
}
