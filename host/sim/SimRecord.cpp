#include "SimRecord.h"

#include "SimConsole.h"
#include "SimHost.h"
#include "SimJson.h"
#include "SimOptions.h"
#include "SimSignature.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaEngine.h"

#include <cerrno>
#include <cmath>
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

constexpr int kRecordVersion = 1;
// The call name of the console's chunks; no input call of the sim module has it.
constexpr const char* kConsoleCall = "console";

FILE* g_record = nullptr; // GL thread only, as is everything here
// Stays set after the first failed write. g_record is left open then, so that finishRecording can
// still close it.
bool g_recordFailed = false;

struct RecordedCall {
    unsigned frame;
    std::string call;
    std::vector<json::Value> args; // checked against the call's arguments; none for an unknown call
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

// Appends the argument as the call took it: luaL_check* turns numbers and strings into each other,
// so "1" for a number is written 1. False (and nothing appended) for a value of neither kind and
// for a number JSON cannot hold (an infinity, NaN): the call took it, and no replay could give it
// back.
bool appendArgument(std::string& out, lua_State* L, int index, char kind) {
    if (kind == 'n') {
        if (!lua_isnumber(L, index) || !std::isfinite(lua_tonumber(L, index)))
            return false;
        json::appendNumber(out, lua_tonumber(L, index));
        return true;
    }
    if (!lua_isstring(L, index))
        return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    json::appendString(out, std::string(text, length));
    return true;
}

// What a call takes, read once from its signature: a letter per argument ('s' a string, 'n' a
// number) and how many of them are required (the optional ones come last).
struct Signature {
    std::string kinds;
    size_t required = 0;
};
const Signature& signatureOf(const InputCall& call) {
    static std::map<const InputCall*, Signature> read; // GL thread only
    auto found = read.find(&call);
    if (found != read.end())
        return found->second;
    Signature signature;
    std::vector<Form> forms;
    std::string error;
    // An input call's signature is one form of strings and numbers, as docs/api.md lists it.
    if (parseSignature(call.signature, forms, error) && !forms.empty())
        for (const Parameter& parameter : forms[0].parameters) {
            const auto& alternatives = parameter.type.alternatives;
            signature.kinds += !alternatives.empty() && alternatives[0].name == "string" ? 's' : 'n';
            if (!parameter.optional)
                signature.required = signature.kinds.size();
        }
    return read.emplace(&call, signature).first->second;
}

// Records the arguments the call takes, the optional ones up to the first left out (or nil); it
// ignored any more.
void recordCall(lua_State* L, const InputCall& call) {
    const Signature& signature = signatureOf(call);
    std::string line = "{\"frame\":" + std::to_string(host().frame + 1) + ",\"call\":";
    json::appendString(line, call.name);
    line += ",\"args\":[";
    for (int i = 1; i <= static_cast<int>(signature.kinds.size()); ++i) {
        if (static_cast<size_t>(i) > signature.required && lua_isnoneornil(L, i))
            break;
        if (i > 1)
            line += ",";
        if (!appendArgument(line, L, i, signature.kinds[static_cast<size_t>(i) - 1])) {
            engine::log("veld-sim: warning: sim.%s called with %s, which a record cannot hold; not recorded", call.name,
                        lua_type(L, i) == LUA_TNUMBER ? "a number that is not finite" : luaL_typename(L, i));
            return;
        }
    }
    writeRecordLine(line + "]}");
}

} // namespace

void recordConsoleChunk(const std::string& chunk) {
    if (!g_record)
        return;
    std::string line = "{\"frame\":" + std::to_string(host().frame) + ",\"call\":\"" + kConsoleCall + "\",\"args\":[";
    json::appendString(line, chunk);
    writeRecordLine(line + "]}");
}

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

// sim.<name>(...) as scripts see it; upvalue: its InputCall.
int inputWrapper(lua_State* L) {
    const InputCall& call = *static_cast<const InputCall*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (g_replaying) {
        if (!g_warnedScriptInput) {
            g_warnedScriptInput = true;
            engine::log("veld-sim: replaying: input calls from scripts (sim.%s first) are ignored", call.name);
        }
        return 0;
    }
    // Called directly, so its argument errors name sim.<name>; input functions leave their
    // arguments in place, so they are recorded once the function has accepted them.
    int results = call.function(L);
    if (g_record)
        recordCall(L, call);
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

// A frame number (below 2^32) or, with kMaxClock, a clock in microseconds: exact in a double, and
// far from overflowing when the run's time is added to it.
constexpr double kMaxFrame = 4e9;
constexpr double kMaxClock = 9007199254740992.0; // 2^53

bool isWholeNumber(const json::Value* value, double max = kMaxFrame) {
    return value && value->type == json::Value::Type::Number && value->number >= 0 && value->number <= max &&
           value->number == static_cast<double>(static_cast<long long>(value->number));
}

// A recorded call of this build must fit the call: as many arguments as it takes (the optional
// ones may be left out), each of its kind. A number may be null, as earlier recorders wrote one JSON
// cannot hold; the call is given nil for it.
void checkArguments(const std::string& file, size_t line, const InputCall& call, const std::vector<json::Value>& args) {
    const Signature& signature = signatureOf(call);
    const size_t count = signature.kinds.size();
    if (args.size() < signature.required || args.size() > count) {
        const std::string takes = signature.required == count ? std::to_string(count)
                                  : signature.required == 0
                                      ? "at most " + std::to_string(count)
                                      : std::to_string(signature.required) + " to " + std::to_string(count);
        badRecord(file, line,
                  std::string("sim.") + call.name + " takes " + takes +
                      (count == 1 ? " argument, not " : " arguments, not ") + std::to_string(args.size()));
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const bool isString = signature.kinds[i] == 's';
        const json::Value::Type type = args[i].type;
        if (isString ? type != json::Value::Type::String
                     : type != json::Value::Type::Number && type != json::Value::Type::Null)
            badRecord(file, line,
                      "argument " + std::to_string(i + 1) + " of sim." + call.name + " is not a " +
                          (isString ? "string" : "number"));
    }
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

    unsigned lastFrame = 0;
    bool ended = false;
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t newline = text.find('\n', start);
        const bool cut = newline == std::string::npos; // a last line without its newline
        const std::string line = text.substr(start, cut ? std::string::npos : newline - start);
        start = cut ? text.size() : newline + 1;
        ++lineNumber;
        json::Value value;
        if (!json::parse(line, value) || value.type != json::Value::Type::Object) {
            if (cut && lineNumber > 1) {
                engine::log("veld-sim: warning: the replay file %s ends in a cut line; replaying the %zu calls "
                            "before it",
                            file.c_str(), g_replay.size());
                break;
            }
            badRecord(file, lineNumber, lineNumber == 1 ? "not a veld-sim record" : "not a recorded call");
        }
        if (lineNumber == 1) {
            const json::Value* kind = value.find("veld-sim");
            const json::Value* version = value.find("version");
            const json::Value* recordedGame = value.find("game");
            const json::Value* clock = value.find("clock");
            if (!kind || kind->string != "record" || !recordedGame || recordedGame->type != json::Value::Type::String ||
                !clock || clock->type != json::Value::Type::Number)
                badRecord(file, lineNumber, "not a veld-sim record");
            if (!version || version->number != kRecordVersion)
                badRecord(file, lineNumber, "a record of another veld-sim version");
            if (recordedGame->string != game)
                failUsage("replay file " + file + " is a session of the game '" + recordedGame->string + "', not '" +
                          game + "'");
            if (!isWholeNumber(clock, kMaxClock))
                badRecord(file, lineNumber, "a bad clock");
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
        if (!isWholeNumber(frame) || frame->number < lastFrame || !call || call->type != json::Value::Type::String ||
            !args || args->type != json::Value::Type::Array)
            badRecord(file, lineNumber, "not a recorded call");
        lastFrame = static_cast<unsigned>(frame->number);
        // A call this build does not have is said and skipped when its frame comes.
        const bool console = call->string == kConsoleCall;
        const InputCall* input = findInputCall(call->string);
        if (console && (args->array.size() != 1 || args->array[0].type != json::Value::Type::String))
            badRecord(file, lineNumber, "a console line takes one string, the chunk it ran");
        if (input)
            checkArguments(file, lineNumber, *input, args->array);
        g_replay.push_back(
            {lastFrame, call->string, input || console ? args->array : std::vector<json::Value>(), lineNumber});
    }
    if (lineNumber == 0)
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

bool replayHasCallsLeft() {
    return g_nextCall < g_replay.size();
}

void feedReplay(unsigned frame) {
    engine::LuaEngine* luaEngine = engine::LuaEngine::installed();
    while (g_nextCall < g_replay.size() && g_replay[g_nextCall].frame <= frame) {
        const RecordedCall& call = g_replay[g_nextCall++];
        if (call.call == kConsoleCall) {
            replayConsoleChunk(call.args[0].string);
            continue;
        }
        auto function = g_inputFunctions.find(call.call);
        if (function == g_inputFunctions.end() || !luaEngine) {
            engine::log("veld-sim: warning: replay line %zu: this build has no input call sim.%s", call.line,
                        call.call.c_str());
            continue;
        }
        lua_State* L = luaEngine->callState();
        // The arguments fit the call (loadReplay): a handful, but the stack is checked all the same.
        if (!lua_checkstack(L, static_cast<int>(call.args.size()) + 1)) {
            engine::log("veld-sim: warning: replay line %zu: no room for the arguments of sim.%s", call.line,
                        call.call.c_str());
            continue;
        }
        for (const json::Value& argument : call.args)
            pushArgument(L, argument);
        if (!luaEngine->callFunctionByHandler(function->second, static_cast<int>(call.args.size()), 0))
            engine::log("veld-sim: warning: replay line %zu: sim.%s refused its recorded arguments", call.line,
                        call.call.c_str());
    }
}

void registerInputFunction(lua_State* L, const InputCall& call) {
    lua_pushcfunction(L, call.function);
    g_inputFunctions[call.name] = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<InputCall*>(&call)); // read back as const
    lua_pushcclosure(L, inputWrapper, 1);
    lua_setfield(L, -2, call.name);
}

} // namespace sim
