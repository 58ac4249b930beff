#include "SimLog.h"

#include "platform/log/AndroidLog.h"

#include "engine/base/Log.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace sim {

namespace {

// Groups by the start of the line; the first group whose prefix fits wins, and lines that fit
// none are "other". The runtime's texts are fixed, so the table names them as they are.
struct Group {
    const char* name;
    std::vector<const char*> prefixes;
};
const std::vector<Group>& groups() {
    static const std::vector<Group> table = {
        {"lua", {"[LUA ERROR]"}},
        {"loader", {"can not get file data of", "GameLoader", "async read file:", "[luax "}},
        {"net", {"socket send:", "tcp thread", "[TRACE PACKAGE]"}},
        {"http", {"response tag:"}},
        {"files",
         {"[read_file]", "[write_file]", "[sys_file ", "async read ", "async write ", "[get_md5]", "[utils ",
          "[simple_"}},
        {"db", {"init db", "create table", "delete table", "execute sql"}},
        {"sound", {"sound:"}},
        {"sdk",
         {"sdk", "init SDK", "none sdk", "Cobalt sdk", "amber sdk", "TEAL sdk", "UmberCobalt sdk", "umber sdk",
          "||**"}},
        {"java", {}}, // the Android-log stand-in's lines
        {"sim", {"veld-sim:"}},
        {"other", {}},
    };
    return table;
}

const char* groupOf(const std::string& line) {
    for (const Group& group : groups())
        for (const char* prefix : group.prefixes)
            if (line.compare(0, strlen(prefix), prefix) == 0)
                return group.name;
    return "other";
}

// Written once before the sinks are installed, read under the log locks afterwards.
std::vector<std::string> g_hiddenGroups;
LuaErrorObserver g_luaErrorObserver = nullptr;

bool hidden(const char* group) {
    for (const std::string& name : g_hiddenGroups)
        if (name == group)
            return true;
    return false;
}

void writeLine(const std::string& line) {
    std::string text = line + "\n";
    fwrite(text.data(), 1, text.size(), stderr);
}

void engineLogSink(const std::string& line) {
    bool shown = !hidden(groupOf(line));
    if (shown)
        writeLine(line);
    if (g_luaErrorObserver && line.compare(0, 11, "[LUA ERROR]") == 0)
        g_luaErrorObserver(line, shown);
}

void androidLogSink(int priority, const std::string& tag, const std::string& text) {
    static const char letters[] = "??VDIWEF";
    if (!hidden("java"))
        writeLine(std::string(1, priority >= 0 && priority < 8 ? letters[priority] : '?') + "/" + tag + ": " + text);
}

} // namespace

bool setLogFilter(const std::string& filter, std::string& error) {
    std::vector<std::string> hide, keep;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t comma = filter.find(',', start);
        std::string item = filter.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? filter.size() + 1 : comma + 1;
        bool hideIt = !item.empty() && item[0] == '-';
        std::string name = hideIt ? item.substr(1) : item;
        bool known = false;
        for (const Group& group : groups())
            known = known || name == group.name;
        if (!known) {
            std::string names;
            for (const Group& group : groups())
                names += std::string(names.empty() ? "" : " ") + group.name;
            error = "unknown log group '" + name + "' in --log " + filter + " (groups: " + names + ")";
            return false;
        }
        (hideIt ? hide : keep).push_back(name);
    }
    if (!keep.empty() && !hide.empty()) {
        error = "--log " + filter + " mixes kept and hidden groups; give one kind";
        return false;
    }
    g_hiddenGroups = hide;
    if (!keep.empty()) {
        g_hiddenGroups.clear();
        for (const Group& group : groups()) {
            bool kept = false;
            for (const std::string& name : keep)
                kept = kept || name == group.name;
            if (!kept)
                g_hiddenGroups.push_back(group.name);
        }
    }
    return true;
}

void setLuaErrorObserver(LuaErrorObserver observer) {
    g_luaErrorObserver = observer;
}

void installLogSinks() {
    engine::setLogSink(engineLogSink);
    VELD::setAndroidLogSink(androidLogSink);
}

} // namespace sim
