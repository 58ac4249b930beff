// The engine's Lua engine object: one Lua state with the standard libraries, the engine's own
// classes and a module searcher that loads "<name>.lua" through the file utilities. It runs
// script text and calls script handlers (registry references to functions).
//
// Everything here works on the stack of the current call (callState()): the coroutine a script
// resumed and that is running now, or the main thread when none is. A handler called from a
// binding that a coroutine invoked gets its arguments from, runs on, and leaves its results on
// that coroutine's stack, and a failing call restores that stack to the height it found, so the
// frames of the callers (coroutine.resume's among them) are never touched.
#pragma once

#include "engine/base/ScriptEngine.h"

#include <string>
#include <thread>
#include <vector>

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

    // The main thread's state (registry, globals, registration).
    lua_State* getLuaState() const { return m_state; }
    // The state whose C function runs now: the innermost coroutine being resumed, else the main
    // thread. Handler arguments are pushed here.
    lua_State* callState() const { return m_resumed.empty() ? m_state : m_resumed.back(); }
    // Whether the caller runs on the thread that made the engine, the only one that may touch Lua.
    bool onOwnerThread() const { return std::this_thread::get_id() == m_ownerThread; }

    // Compiles text up to its first zero byte and runs it on the current call's stack, which is
    // left as it was. Returns 0 or the Lua status; on failure `error` (when given) gets the message.
    // fileName, when the text is a file's, may name the chunk (see lua::setFileChunkNames).
    int runString(const char* code, std::string* error = nullptr, const char* fileName = nullptr);
    // runString, errors dropped without a log line, then a full garbage collection.
    int executeString(const char* code, const char* fileName = nullptr);

    // Calls the handler with the `argumentCount` values the caller pushed on callState(), in
    // protected mode, and returns its result as an integer: a number truncated, a boolean as 1 or
    // 0, anything else 0. A missing handler discards the arguments and gives 0; an error is
    // logged as "[LUA ERROR] %s" and gives 0. The stack is left as it was before the arguments.
    int executeFunctionByHandler(int handler, int argumentCount);
    // The same call expecting `resultCount` results: true with them on top of callState(), or
    // false with the arguments discarded and nothing logged (a missing handler or an error).
    bool callFunctionByHandler(int handler, int argumentCount, int resultCount);
    // Pushes the handler's function on callState() and returns true, or pushes nothing and
    // returns false.
    bool pushFunctionByHandler(int handler);

    int executeNodeEvent(Node* node, int handler, const char* event) override;
    int executeLayerTouchEvent(Node* layer, int handler, const char* phase, float x, float y) override;
    int executeMenuItemTap(MenuItem* item, int handler) override;
    int executeSchedule(int handler, float elapsed) override;
    int executeCallFunc(Node* node, int handler) override;
    void releaseScriptHandler(int handler) override;

private:
    friend struct CoroutineTracking;
    void installModuleSearcher();
    void installCoroutineTracking();

    lua_State* m_state;
    // Coroutines resumed from scripts that are running now, innermost last; kept by the wrapped
    // coroutine.resume and coroutine.wrap. GL thread only.
    std::vector<lua_State*> m_resumed;
    std::thread::id m_ownerThread;
};

// Registers the engine's own classes and value types (LuaRegistration.cpp).
void registerEngineBindings(lua_State* state);
// Registers the scrolling views' classes and constants (LuaViews.cpp). Not part of the
// state's creation: the runtime registers them in its extension group.
void registerViewBindings(lua_State* L);

} // namespace engine
