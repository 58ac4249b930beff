#include "SimConsole.h"

#include "SimRecord.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/lua/LuaEngine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace sim {

namespace {

// Errors name the chunk "stdin", as lua5.1's do.
constexpr const char* kChunkName = "=stdin";
// What one frame reads at most, so that a large file on standard input does not stall a frame.
constexpr size_t kReadPerFrame = 64 * 1024;
// A chunk (or a line) longer than this is dropped with an error, so that endless input without a
// line end cannot take the memory.
constexpr size_t kMaxChunk = 1024 * 1024;

// GL thread only, as is everything here.
bool g_reading = false;
bool g_ended = false;                // standard input has ended, which runConsole has yet to say
bool g_prompting = false;            // standard input is a terminal
bool g_gameStarted = false;          // the first prompt has been shown
std::string g_unfinishedLine;        // what standard input gave after its last line end
bool g_droppingLine = false;         // the line being read grew too long: skipped to its end
std::string g_chunk;                 // the lines of a chunk that is not complete yet
std::vector<std::string> g_lines;    // lines read before the game started, waiting for it
std::vector<std::string> g_replayed; // the recorded chunks of this frame

void prompt() {
    if (!g_prompting || !g_reading)
        return;
    fputs(g_chunk.empty() ? "> " : ">> ", stdout);
    fflush(stdout);
}

void printError(const char* message) {
    fprintf(stderr, "veld-sim: %s\n", message ? message : "(error object is not a string)");
}

// Reads what standard input has now, without waiting, and appends its complete lines to lines;
// at its end, the last line without a line end too.
void readAvailable(std::vector<std::string>& lines) {
    size_t read = 0;
    bool ended = false;
    while (read < kReadPerFrame) {
        struct pollfd in = {STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&in, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        if (in.revents & POLLNVAL) { // no standard input at all
            ended = true;
            break;
        }
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count < 0)
                engine::log("veld-sim: console: cannot read standard input (%s)", strerror(errno));
            ended = true;
            break;
        }
        read += static_cast<size_t>(count);
        g_unfinishedLine.append(buffer, static_cast<size_t>(count));
        for (size_t newline; (newline = g_unfinishedLine.find('\n')) != std::string::npos;) {
            if (!g_droppingLine)
                lines.push_back(g_unfinishedLine.substr(0, newline));
            g_droppingLine = false;
            g_unfinishedLine.erase(0, newline + 1);
        }
        if (g_unfinishedLine.size() > kMaxChunk) {
            if (!g_droppingLine)
                printError("console: a line of more than 1 MiB; dropped");
            g_droppingLine = true;
            g_unfinishedLine.clear();
        }
    }
    if (ended) {
        if (!g_unfinishedLine.empty() && !g_droppingLine)
            lines.push_back(g_unfinishedLine);
        g_droppingLine = false;
        g_unfinishedLine.clear();
        g_reading = false;
        g_ended = true;
    }
}

// Message handler: the error with the traceback from where it was raised.
int traceback(lua_State* L) {
    if (!lua_isstring(L, 1))
        return 1; // an error object that is no text stays as it is
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 2); // from the function that raised, not this handler
    lua_call(L, 2, 1);
    return 1;
}

// Runs the function at the top of the stack and prints its results with `print`.
void runLoaded(lua_State* L) {
    const int base = lua_gettop(L); // the function
    lua_pushcfunction(L, traceback);
    lua_insert(L, base);
    const int status = lua_pcall(L, 0, LUA_MULTRET, base);
    lua_remove(L, base);
    if (status != 0) {
        printError(lua_tostring(L, -1));
    } else if (lua_gettop(L) >= base) {
        const int results = lua_gettop(L) - base + 1;
        lua_getglobal(L, "print");
        lua_insert(L, base);
        if (lua_pcall(L, results, 0, 0) != 0)
            printError(lua_pushfstring(L, "error calling 'print' (%s)", lua_tostring(L, -1)));
    }
    lua_settop(L, base - 1);
}

// Runs the chunk compiled at the top of the stack, recording its text.
void runCompiled(lua_State* L, const std::string& chunk) {
    if (!replaying())
        recordConsoleChunk(chunk);
    runLoaded(L);
}

// Compiles and runs a recorded chunk.
void runChunk(lua_State* L, const std::string& chunk) {
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), kChunkName) != 0) {
        printError(lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    runCompiled(L, chunk);
}

// Whether a syntax error only says the chunk ended too soon (lua5.1's test).
bool incomplete(const char* message) {
    static const char kEnd[] = "'<eof>'";
    const size_t length = message ? strlen(message) : 0;
    return length >= sizeof kEnd - 1 && strcmp(message + length - (sizeof kEnd - 1), kEnd) == 0;
}

// One line from standard input: the first of a chunk tries itself as an expression first, the
// chunk runs once it compiles, and one that is not finished waits for more.
void takeLine(lua_State* L, const std::string& line) {
    if (g_chunk.empty()) {
        if (!line.empty() && line[0] == '=') {
            g_chunk = "return " + line.substr(1);
        } else {
            const std::string expression = "return " + line;
            if (luaL_loadbuffer(L, expression.data(), expression.size(), kChunkName) == 0) {
                runCompiled(L, expression);
                return;
            }
            lua_pop(L, 1);
            g_chunk = line;
        }
    } else {
        g_chunk += "\n" + line;
    }
    const int status = luaL_loadbuffer(L, g_chunk.data(), g_chunk.size(), kChunkName);
    if (status == LUA_ERRSYNTAX && incomplete(lua_tostring(L, -1))) {
        lua_pop(L, 1);
        if (g_chunk.size() > kMaxChunk) {
            printError("console: a chunk of more than 1 MiB; dropped");
            g_chunk.clear();
        }
        return;
    }
    std::string chunk;
    chunk.swap(g_chunk);
    if (status != 0) {
        printError(lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    runCompiled(L, chunk);
}

} // namespace

void startConsole() {
    g_reading = true;
    g_prompting = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

void replayConsoleChunk(const std::string& chunk) {
    g_replayed.push_back(chunk);
}

void runConsole() {
    if (g_reading)
        readAvailable(g_lines);
    // Until the root scene is on the stage, app.lua has not run: lines typed during the launch
    // pause wait for the game rather than fail on its names.
    if (!engine::Director::sharedDirector()->getRunningScene() && g_replayed.empty())
        return;
    if (!g_gameStarted) {
        g_gameStarted = true;
        prompt();
    }
    if (g_lines.empty() && g_replayed.empty() && !g_ended)
        return;
    engine::LuaEngine* luaEngine = engine::LuaEngine::installed();
    if (!luaEngine) {
        engine::log("veld-sim: console: the game has no Lua state; %zu lines dropped",
                    g_lines.size() + g_replayed.size());
        g_lines.clear();
        g_replayed.clear();
        return;
    }
    lua_State* L = luaEngine->getLuaState();
    std::vector<std::string> replayed, lines;
    replayed.swap(g_replayed);
    lines.swap(g_lines);
    for (const std::string& chunk : replayed)
        runChunk(L, chunk);
    for (const std::string& line : lines)
        takeLine(L, line);
    if (g_ended) {
        // A chunk left unfinished says why it cannot run.
        if (!g_chunk.empty()) {
            if (luaL_loadbuffer(L, g_chunk.data(), g_chunk.size(), kChunkName) != 0)
                printError(lua_tostring(L, -1));
            lua_pop(L, 1);
            g_chunk.clear();
        }
        g_ended = false;
        engine::log("veld-sim: console: standard input has ended; the game goes on");
        if (g_prompting)
            fputs("\n", stdout);
    }
    if (!lines.empty())
        prompt();
}

} // namespace sim
