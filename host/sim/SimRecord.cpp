/*
 * Writes the input calls of a run to a file as JSON lines, or reads such a file and makes the same
 * calls again at their frames. Both ways rest on registerInputFunction, which keeps the bare
 * function for feedReplay and gives scripts inputWrapper in its place. The wrapper runs the
 * function and then records the call, or drops the call during a replay. loadReplay has to run
 * before feedReplay, which walks the loaded calls once from front to back. The state is file-wide
 * and has no lock, so it belongs to one thread.
 */
#include "SimRecord.h"

#include "SimHost.h"
#include "SimJson.h"
#include "SimOptions.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaEngine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

namespace sim {

namespace {

// loadReplay accepts this number only, so raising it makes records written before unreadable.
constexpr int kRecordVersion = 1;

FILE* g_record = nullptr; // GL thread only, as is everything here
// Stays set after the first failed write. g_record is left open then, so that finishRecording can
// still close it.
bool g_recordFailed = false;

// One call line of a replay file; line counts from 1 and serves the warnings in feedReplay.
struct RecordedCall {
    unsigned frame;
    std::string call;
    std::vector<json::Value> args;
    size_t line;
};
// Set once the whole file has been accepted and not cleared here, so scripts' input stays ignored
// even after the last recorded call.
bool g_replaying = false;
std::vector<RecordedCall> g_replay;
// Index of the first call not yet made. It only moves forward, so registering the input functions
// again does not repeat earlier calls.
size_t g_nextCall = 0;
long long g_replayClock = 0;
unsigned g_replayLastFrame = 0;
bool g_warnedScriptInput = false;

// The unwrapped input functions of the current Lua state, as handler references.
std::map<std::string, int> g_inputFunctions;

// Does nothing when no record is open. After a failure it writes no more lines, so the file has no
// gap in the middle and the warning comes once.
void writeRecordLine(const std::string& line) {
    if (!g_record || g_recordFailed)
        return;
    // Flushed per line, so a session that crashes keeps what it did up to the crash.
    if (fputs((line + "\n").c_str(), g_record) < 0 || fflush(g_record) != 0) {
        engine::log("veld-sim: warning: cannot write the record (%s); recording stops", strerror(errno));
        g_recordFailed = true;
    }
}

// False (and nothing appended) for a value a record cannot hold.
bool appendArgument(std::string& out, lua_State* L, int index) {
    // Goes by the actual type, without Lua's conversions: the string "12" is recorded as a string,
    // and a replay passes back the same type.
    switch (lua_type(L, index)) {
    case LUA_TNIL:
        out += "null";
        return true;
    case LUA_TBOOLEAN:
        out += lua_toboolean(L, index) ? "true" : "false";
        return true;
    case LUA_TNUMBER:
        json::appendNumber(out, lua_tonumber(L, index));
        return true;
    case LUA_TSTRING: {
        // The length is taken from Lua because a string may contain zero bytes.
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        json::appendString(out, std::string(text, length));
        return true;
    }
    default:
        return false;
    }
}

// Input is queued and reaches the game later, so the call is filed under the next frame: one made
// while host().frame is 11 is written with frame 12.
void recordCall(lua_State* L, const char* name, int argumentCount) {
    std::string line = "{\"frame\":" + std::to_string(host().frame + 1) + ",\"call\":";
    json::appendString(line, name);
    line += ",\"args\":[";
    for (int i = 1; i <= argumentCount; ++i) {
        if (i > 1)
            line += ",";
        if (!appendArgument(line, L, i)) {
            engine::log("veld-sim: warning: sim.%s called with a %s, which a record cannot hold; not recorded", name,
                        luaL_typename(L, i));
            // The line exists only in memory so far, so giving up here leaves nothing half written
            // in the file.
            return;
        }
    }
    writeRecordLine(line + "]}");
}

} // namespace

// True tells the caller to go on with the touch. The phase must be a name that sim.touch accepts,
// and x and y must be in its units, because a replay hands them back to that function.
bool recordHostTouch(const char* phase, int id, float x, float y) {
    if (g_replaying)
        return false;
    if (g_record) {
        std::string line = "{\"frame\":" + std::to_string(host().frame + 1) + ",\"call\":\"touch\",\"args\":[";
        json::appendString(line, phase);
        line += "," + std::to_string(id) + ",";
        json::appendNumber(line, x);
        line += ",";
        json::appendNumber(line, y);
        writeRecordLine(line + "]}");
    }
    return true;
}

namespace {

// sim.<name>(...) as scripts see it; upvalues: the name, the unwrapped function.
int inputWrapper(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    if (g_replaying) {
        if (!g_warnedScriptInput) {
            g_warnedScriptInput = true;
            engine::log("veld-sim: replaying: input calls from scripts (sim.%s first) are ignored", name);
        }
        return 0;
    }
    // Called directly, so its argument errors name sim.<name>; input functions leave their
    // arguments in place, so they are recorded once the function has accepted them.
    int argumentCount = lua_gettop(L);
    // An argument error raised in the function leaves the wrapper at once, so a refused call is
    // not recorded. The count is taken before the call because results pushed by the function
    // would add to it.
    int results = lua_tocfunction(L, lua_upvalueindex(2))(L);
    if (g_record)
        recordCall(L, name, argumentCount);
    return results;
}

// The reverse of appendArgument. Null becomes nil, and so would an array or object, which
// appendArgument does not write.
void pushArgument(lua_State* L, const json::Value& value) {
    switch (value.type) {
    case json::Value::Type::Boolean:
        lua_pushboolean(L, value.boolean);
        break;
    case json::Value::Type::Number:
        lua_pushnumber(L, value.number);
        break;
    case json::Value::Type::String:
        lua_pushlstring(L, value.string.data(), value.string.size());
        break;
    default:
        lua_pushnil(L);
        break;
    }
}

[[noreturn]] void badRecord(const std::string& file, size_t line, const std::string& what) {
    failUsage("replay file " + file + ":" + std::to_string(line) + ": " + what);
}

// Takes the result of find() directly, as null gives false. The range is tested before the casts:
// 4e9 still fits a 32-bit unsigned, and a double outside the range of long long must not be
// converted. 12.5 is cut to 12, differs from itself and is refused.
bool isWholeNumber(const json::Value* value) {
    return value && value->type == json::Value::Type::Number && value->number >= 0 && value->number <= 4e9 &&
           value->number == static_cast<double>(static_cast<long long>(value->number));
}

} // namespace

void startRecording(const std::string& file, const std::string& game, long long clockStart) {
    // Mode "w" empties an existing file at once.
    g_record = fopen(file.c_str(), "w");
    if (!g_record)
        failUsage("cannot write the record " + file + ": " + strerror(errno));
    std::string header = "{\"veld-sim\":\"record\",\"version\":" + std::to_string(kRecordVersion) + ",\"game\":";
    json::appendString(header, game);
    // The clock goes into the header so that replayClockStart can give a replay the same starting
    // time.
    writeRecordLine(header + ",\"clock\":" + std::to_string(clockStart) + "}");
}

void finishRecording(unsigned lastFrame) {
    if (!g_record)
        return;
    writeRecordLine("{\"end\":" + std::to_string(lastFrame) + "}");
    // A failure already reported by writeRecordLine is not reported a second time.
    if (fclose(g_record) != 0 && !g_recordFailed)
        engine::log("veld-sim: warning: cannot write the record (%s)", strerror(errno));
    // Makes a second call harmless and stops later input from being written to the closed file.
    g_record = nullptr;
}

void loadReplay(const std::string& file, const std::string& game) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        failUsage("cannot read the replay file " + file + ": " + strerror(errno));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        failUsage("cannot read the replay file " + file);
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\nb\n" and "a\nb" both give two lines: a final newline does not add an empty one.
    // lastLineCut below keeps the difference.
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        lines.push_back(text.substr(start, newline == std::string::npos ? std::string::npos : newline - start));
        start = newline == std::string::npos ? text.size() : newline + 1;
    }
    const bool lastLineCut = !text.empty() && text.back() != '\n';

    unsigned lastFrame = 0;
    bool ended = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t lineNumber = i + 1;
        json::Value value;
        if (!json::parse(lines[i], value) || value.type != json::Value::Type::Object) {
            // Only a last line without its newline is forgiven, as a run that broke off may leave
            // one. A cut header is still refused, and a last line that lacks just the newline
            // parses and is used as usual.
            if (lastLineCut && i + 1 == lines.size() && i > 0) {
                engine::log("veld-sim: warning: the replay file %s ends in a cut line; replaying the %zu calls "
                            "before it",
                            file.c_str(), g_replay.size());
                break;
            }
            badRecord(file, lineNumber, i == 0 ? "not a veld-sim record" : "not a recorded call");
        }
        if (i == 0) {
            const json::Value* kind = value.find("veld-sim");
            const json::Value* version = value.find("version");
            const json::Value* recordedGame = value.find("game");
            const json::Value* clock = value.find("clock");
            if (!kind || kind->string != "record" || !recordedGame || !clock ||
                clock->type != json::Value::Type::Number)
                badRecord(file, lineNumber, "not a veld-sim record");
            if (!version || version->number != kRecordVersion)
                badRecord(file, lineNumber, "a record of another veld-sim version");
            if (recordedGame->string != game)
                failUsage("replay file " + file + " is a session of the game '" + recordedGame->string + "', not '" +
                          game + "'");
            // Read as a double and cut to whole units; the header line itself is not stored as a
            // call.
            g_replayClock = static_cast<long long>(clock->number);
            continue;
        }
        if (ended)
            badRecord(file, lineNumber, "a line after the end line");
        if (const json::Value* end = value.find("end")) {
            if (!isWholeNumber(end))
                badRecord(file, lineNumber, "a bad end frame");
            g_replayLastFrame = static_cast<unsigned>(end->number);
            ended = true;
            continue;
        }
        const json::Value* frame = value.find("frame");
        const json::Value* call = value.find("call");
        const json::Value* args = value.find("args");
        // Frames may repeat but not go back: 12, 12, 15 is accepted, 15 followed by 12 is not.
        // feedReplay depends on this order, since it stops at the first call of a later frame.
        if (!isWholeNumber(frame) || frame->number < lastFrame || !call || call->type != json::Value::Type::String ||
            !args || args->type != json::Value::Type::Array)
            badRecord(file, lineNumber, "not a recorded call");
        lastFrame = static_cast<unsigned>(frame->number);
        g_replay.push_back({lastFrame, call->string, args->array, lineNumber});
    }
    if (lines.empty())
        badRecord(file, 1, "not a veld-sim record");
    g_replaying = true;
}

bool replaying() {
    return g_replaying;
}

long long replayClockStart() {
    return g_replayClock;
}

unsigned replayLastFrame() {
    return g_replayLastFrame;
}

// Needs to run before deliverPendingInput in the same frame, since the calls only queue their
// input. With calls at frames 3, 3 and 5, frame 3 makes two, frame 4 none and frame 5 the last.
// Calls of a frame that was passed over are made late, not lost.
void feedReplay(unsigned frame) {
    engine::LuaEngine* luaEngine = engine::LuaEngine::installed();
    while (g_nextCall < g_replay.size() && g_replay[g_nextCall].frame <= frame) {
        // The index moves on before the call is made, so a call that is unknown or refused is
        // skipped with a warning and not tried again.
        const RecordedCall& call = g_replay[g_nextCall++];
        auto function = g_inputFunctions.find(call.call);
        if (function == g_inputFunctions.end() || !luaEngine) {
            engine::log("veld-sim: warning: replay line %zu: this build has no input call sim.%s", call.line,
                        call.call.c_str());
            continue;
        }
        lua_State* L = luaEngine->callState();
        for (const json::Value& argument : call.args)
            pushArgument(L, argument);
        // The handler leads to the bare function; going through sim[name] would reach
        // inputWrapper, which ignores calls during a replay.
        if (!luaEngine->callFunctionByHandler(function->second, static_cast<int>(call.args.size()), 0))
            engine::log("veld-sim: warning: replay line %zu: sim.%s refused its recorded arguments", call.line,
                        call.call.c_str());
    }
}

// Expects the table on top of the stack and leaves it there. The function is pushed twice because
// luaL_ref pops the first copy, while the closure takes the second as its upvalue 2, after the
// name as upvalue 1.
void registerInputFunction(lua_State* L, const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    // References belong to one Lua state, so each new state must register again; the new reference
    // then replaces the old one under the same name.
    g_inputFunctions[name] = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, name);
    lua_pushcfunction(L, function);
    lua_pushcclosure(L, inputWrapper, 2);
    lua_setfield(L, -2, name);
}

} // namespace sim
