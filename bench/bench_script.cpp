// The cost of calling into scripts from the frame loop: one handler call, and a tick pass over
// many registered handles.
#include "luahost/GLuaExt.h"
#include "script/DirectorExt.h"
#include "script/Registration.h"

#include "engine/base/Time.h"
#include "engine/base/Trace.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

struct LuaHost {
    LuaHost() {
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
        VELD::GLuaExt::executeLuaString("calls = 0 function onTick() calls = calls + 1 end");
        lua_getglobal(L, "onTick");
        handler = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaHost() {
        VELD::DirectorExt::releaseRes();
        VELD::GLuaExt::releaseLuaEngine();
    }
    lua_State* L;
    int handler;
};

void HandlerCall(benchmark::State& state) {
    LuaHost host;
    for (auto _ : state) {
        lua_pushnumber(host.L, 1);
        benchmark::DoNotOptimize(VELD::GLuaExt::callHandler(host.handler, 1));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HandlerCall);

// The same call while a trace records (each handler gets a span named by its source and line);
// HandlerCall above is the cost with tracing off.
class DiscardingRecorder : public engine::trace::Recorder {
public:
    void begin(const char* name) override { benchmark::DoNotOptimize(name); }
    void end() override {}
};

void HandlerCallTraced(benchmark::State& state) {
    LuaHost host;
    DiscardingRecorder recorder;
    engine::trace::setRecorder(&recorder);
    for (auto _ : state) {
        lua_pushnumber(host.L, 1);
        benchmark::DoNotOptimize(VELD::GLuaExt::callHandler(host.handler, 1));
    }
    engine::trace::setRecorder(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HandlerCallTraced);

// A tick pass where `range` handles exist and one in ten is due.
void TickPass(benchmark::State& state) {
    LuaHost host;
    engine::Time::setVirtualNow(1000000000);
    for (int i = 0; i < state.range(0); ++i) {
        lua_rawgeti(host.L, LUA_REGISTRYINDEX, host.handler);
        int handler = luaL_ref(host.L, LUA_REGISTRYINDEX); // a new handler for the same function
        VELD::DirectorExt::registerTickHandle(handler, i % 10 == 0 ? 0 : 3600000);
    }
    VELD::DirectorExt::tickHandle(); // every handle's first call
    for (auto _ : state)
        VELD::DirectorExt::tickHandle();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TickPass)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
