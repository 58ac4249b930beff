// The engine's Lua engine object: one Lua state with the standard libraries, the engine's own
// classes and a module searcher that loads "<name>.lua" through the file utilities. It runs
// script text and calls script handlers (registry references to functions).
#pragma once

#include "engine/script/ScriptEngine.h"

#include <thread>

struct lua_State;

namespace engine {

class LuaEngine : public ScriptEngine {
public:
    // The installed script engine when it is a LuaEngine, else nullptr.
    static LuaEngine* installed();

    LuaEngine();
    ~LuaEngine() override;
    LuaEngine(const LuaEngine&) = delete;
    LuaEngine& operator=(const LuaEngine&) = delete;

    lua_State* getLuaState() const { return m_state; }
    // Whether the caller runs on the thread that made the engine, the only one that may touch Lua.
    bool onOwnerThread() const { return std::this_thread::get_id() == m_ownerThread; }

    // Compiles text up to its first zero byte and runs it; then a full garbage collection.
    // Errors are dropped without a log line. Returns 0 on success.
    int executeString(const char* code);

    // Calls the handler with the `argumentCount` values the caller pushed, in protected mode, and
    // returns its result as an integer: a number truncated, a boolean as 1 or 0, anything else 0.
    // A missing handler discards the arguments and gives 0; an error is logged as "[LUA ERROR] %s",
    // the stack of the current call is cleared and the result is 0.
    int executeFunctionByHandler(int handler, int argumentCount);
    // Pushes the handler's function and returns true, or pushes nothing and returns false.
    bool pushFunctionByHandler(int handler);

    int executeNodeEvent(Node* node, int handler, const char* event) override;
    int executeLayerTouchEvent(Node* layer, int handler, const char* phase, float x, float y) override;
    int executeMenuItemTap(MenuItem* item, int handler) override;
    int executeSchedule(int handler, float elapsed) override;
    int executeCallFunc(Node* node, int handler) override;
    void releaseScriptHandler(int handler) override;

private:
    void installModuleSearcher();
    lua_State* m_state;
    std::thread::id m_ownerThread;
};

// Registers the engine's own classes and value types (lua_engine_bindings.cpp).
void registerEngineBindings(lua_State* state);

} // namespace engine
