// The runtime's facade over the engine's Lua engine object: installs and removes it, hands out
// the Lua state, runs script text and looks up script handlers. Never raises.
#pragma once

struct lua_State;

namespace engine {
class LuaEngine;
}

namespace VELD {

class GLuaExt {
public:
    static void initLuaEngine();
    // Removes the engine, which closes the Lua state.
    static void releaseLuaEngine();
    // The stack of the current call: the coroutine that runs now, or the main thread. Handler
    // arguments are pushed here. Null without a Lua engine.
    static lua_State* getLuaState();
    static engine::LuaEngine* getLuaEngine();

    // 0 for null code; otherwise runs it (errors are dropped) and returns 1.
    // fileName, when the code is a file's text, may name the chunk (engine/lua/LuaHooks.h).
    static int executeLuaString(const char* code, const char* fileName = nullptr);
    // Reads the file through the engine's file utilities and runs it when it could be read. Always 1.
    static int executeLuaFile(const char* path);
    // Runs code (up to its first zero byte) on the current call's stack, which is left as it was;
    // an error is logged as "[LUA ERROR] %s". True when it ran without error.
    static bool executeLoggedString(const char* code, const char* fileName = nullptr);
    // Pushes the handler's function and returns true, or pushes nothing and returns false.
    static bool getLuaFuncRef(unsigned handler);

    // Calls a handler with the arguments the caller pushed and returns its integer result; 0 and
    // the arguments dropped when there is no Lua engine or no such handler.
    static int callHandler(int handler, int argumentCount);
};

} // namespace VELD
