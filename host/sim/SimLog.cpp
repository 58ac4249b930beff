#include "SimLog.h"

#include "platform/log/AndroidLog.h"

#include "engine/base/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace sim {

namespace {

// Groups by the start of the line; the first group whose prefix fits wins, and lines that fit
// none are "other". The runtime's texts are fixed, so the table names them as they are. Plain
// arrays: threads that are never joined may still log while the process exits.
struct Group {
    const char* name;
    const char* prefixes[16]; // up to the first nullptr
};
constexpr Group kGroups[] = {
    {"lua", {"[LUA ERROR]"}},
    {"loader", {"can not get file data of", "GameLoader", "async read file:", "[luax "}},
    {"net", {"socket send:", "tcp thread", "[TRACE PACKAGE]", "ProtoPack:", "GSession:"}},
    {"http", {"response tag:"}},
    {"files",
     {"[read_file]", "[write_file]", "[sys_file ", "async read ", "async write ", "[get_md5]", "[utils ", "[simple_",
      "[save_file", "[createPack]", "[removePack]", "[removeFile]"}},
    {"db", {"init db", "create table", "delete table", "execute sql"}},
    {"sound", {"sound:"}},
    {"sdk",
     {"sdk", "init SDK", "none sdk", "Cobalt sdk", "amber sdk", "TEAL sdk", "UmberCobalt sdk", "umber sdk", "||**"}},
    {"java", {}}, // the Android-log stand-in's lines
    {"sim", {"veld-sim:"}},
    {"other", {}},
};
constexpr size_t kGroupCount = sizeof kGroups / sizeof kGroups[0];

size_t groupOf(std::string_view line) {
    for (size_t group = 0; group < kGroupCount; ++group)
        for (const char* prefix : kGroups[group].prefixes)
            if (prefix && line.substr(0, strlen(prefix)) == prefix)
                return group;
    return kGroupCount - 1;
}

size_t groupNamed(const std::string& name) {
    for (size_t group = 0; group < kGroupCount; ++group)
        if (name == kGroups[group].name)
            return group;
    return kGroupCount;
}

// Written before the sinks are installed, read under the log locks afterwards.
bool g_hidden[kGroupCount] = {};
LuaErrorObserver g_luaErrorObserver = nullptr;

// Set by any thread that logs, read by the frame loop.
std::atomic<bool> g_readerGone{false};

// The line and its newline in one write, as the engine's own log does (standard error is
// unbuffered, so nothing of it waits in a FILE buffer).
void writeLine(std::string_view line) {
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>("\n"), 1}};
    // A line that cannot be written has nowhere else to go; a reader that is gone ends the run.
    if (writev(STDERR_FILENO, parts, 2) < 0 && errno == EPIPE)
        g_readerGone.store(true, std::memory_order_relaxed);
}

void engineLogSink(std::string_view line) {
    bool shown = !g_hidden[groupOf(line)];
    if (shown)
        writeLine(line);
    if (g_luaErrorObserver && line.substr(0, 11) == "[LUA ERROR]")
        g_luaErrorObserver(std::string(line), shown);
}

void androidLogSink(int priority, const std::string& tag, const std::string& text) {
    static const char letters[] = "??VDIWEF";
    if (!g_hidden[groupNamed("java")])
        writeLine(std::string(1, priority >= 0 && priority < 8 ? letters[priority] : '?') + "/" + tag + ": " + text);
}

} // namespace

bool setLogFilter(const std::string& filter, std::string& error) {
    bool hide[kGroupCount] = {}, keep[kGroupCount] = {};
    bool anyHidden = false, anyKept = false;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t comma = filter.find(',', start);
        std::string item = filter.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? filter.size() + 1 : comma + 1;
        bool hideIt = !item.empty() && item[0] == '-';
        size_t group = groupNamed(hideIt ? item.substr(1) : item);
        if (group == kGroupCount) {
            std::string names;
            for (const Group& known : kGroups)
                names += std::string(names.empty() ? "" : " ") + known.name;
            error = "unknown log group '" + (hideIt ? item.substr(1) : item) + "' in --log " + filter +
                    " (groups: " + names + ")";
            return false;
        }
        (hideIt ? hide : keep)[group] = true;
        (hideIt ? anyHidden : anyKept) = true;
    }
    if (anyHidden && anyKept) {
        error = "--log " + filter + " mixes kept and hidden groups; give one kind";
        return false;
    }
    for (size_t group = 0; group < kGroupCount; ++group)
        g_hidden[group] = anyKept ? !keep[group] : hide[group];
    return true;
}

void setLuaErrorObserver(LuaErrorObserver observer) {
    g_luaErrorObserver = observer;
}

void installLogSinks() {
    engine::setLogSink(engineLogSink);
    VELD::setAndroidLogSink(androidLogSink);
}

bool logReaderGone() {
    return g_readerGone.load(std::memory_order_relaxed);
}

} // namespace sim
