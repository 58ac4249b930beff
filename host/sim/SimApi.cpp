#include "SimApi.h"

#include "SimHost.h"
#include "app/AppRuntime.h"

#include "engine/files/FileUtils.h"
#include "engine/lua/LuaEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <tolua++.h>

namespace sim {

namespace {

struct Entry {
    std::string name;
    std::string kind;
    std::string detail;
    bool operator<(const Entry& other) const { return name < other.name; }
};

// The string keys of the table at index, sorted.
std::vector<std::string> keysOf(lua_State* L, int index) {
    std::vector<std::string> keys;
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TSTRING)
            keys.push_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// What a plain Lua state with tolua++ has: the names that are not the runtime's.
struct Baseline {
    std::set<std::string> globals;
    std::set<std::string> libraryMembers; // "string.format"
};

Baseline baseline() {
    Baseline base;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    for (const std::string& name : keysOf(L, LUA_GLOBALSINDEX)) {
        base.globals.insert(name);
        lua_getglobal(L, name.c_str());
        if (lua_istable(L, -1))
            for (const std::string& member : keysOf(L, -1))
                base.libraryMembers.insert(name + "." + member);
        lua_pop(L, 1);
    }
    lua_close(L);
    return base;
}

// The registry's names of class tables (tolua++ keeps each class's table there by type name).
std::string classNameOf(lua_State* L, int index) {
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, index)) {
            std::string name = lua_tostring(L, -2);
            lua_pop(L, 2);
            return name;
        }
        lua_pop(L, 1);
    }
    return "";
}

bool isInternal(const std::string& key) {
    return key.empty() || key[0] == '.' || key.compare(0, 2, "__") == 0 || key == "tolua_ubox";
}

const char* valueKind(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TFUNCTION:
        return "function";
    case LUA_TNUMBER:
        return "constant";
    case LUA_TTABLE:
        return "module";
    case LUA_TUSERDATA:
        return "object";
    default:
        return "variable";
    }
}

std::string numberText(lua_State* L, int index) {
    char text[32];
    snprintf(text, sizeof text, "%.14g", lua_tonumber(L, index));
    return text;
}

// The arguments a function checks, found by calling it with an argument no check accepts (a light
// user datum) at each place in turn: the error names what that place expects, and a value of that
// kind goes there for the next call. A binding that checks everything raises at the latest on the
// datum after its last argument ("[no object]"), so it never runs. Only a function that does not
// check what follows its arguments runs, with plain values, in this throw-away start-up; its list
// then ends in "...". The function is at the top of the stack; table is its class or module.
std::string probeArguments(lua_State* L, int table) {
    static char probe;
    const int function = lua_gettop(L);
    std::vector<std::string> expected;
    std::string ending = "...";
    for (int place = 1; place <= 10; ++place) {
        lua_settop(L, function);
        lua_pushvalue(L, function);
        for (size_t i = 0; i < expected.size(); ++i) {
            const std::string& kind = expected[i];
            if (kind == "number")
                lua_pushnumber(L, 0);
            else if (kind == "string")
                lua_pushstring(L, "");
            else if (kind == "boolean")
                lua_pushboolean(L, 0);
            else if (kind == "function")
                luaL_loadstring(L, "");
            else if (i == 0 && kind.compare(0, 6, "class ") == 0)
                lua_pushvalue(L, table);
            else
                lua_pushnil(L); // an object argument: nil passes its check
        }
        lua_pushlightuserdata(L, &probe);
        if (lua_pcall(L, static_cast<int>(expected.size()) + 1, 0, 0) == 0 || !lua_isstring(L, -1))
            break;
        std::string message = lua_tostring(L, -1);
        std::string wanted;
        size_t at = message.find("argument #" + std::to_string(place) + " is '");
        if (at != std::string::npos) { // tolua++: argument #N is 'userdata'; 'T' expected.
            size_t open = message.find("; '", at);
            size_t close = open == std::string::npos ? open : message.find("' expected", open);
            if (close != std::string::npos)
                wanted = message.substr(open + 3, close - open - 3);
        } else if ((at = message.find("bad argument #" + std::to_string(place) + " ")) != std::string::npos) {
            size_t open = message.find('(', at); // luaL: bad argument #N to 'f' (T expected, got userdata)
            size_t close = open == std::string::npos ? open : message.find(" expected", open);
            if (close != std::string::npos)
                wanted = message.substr(open + 1, close - open - 1);
        }
        if (wanted.empty()) {
            ending = message.find("invalid 'self'") != std::string::npos ? "..." : "";
            break;
        }
        if (wanted == "[no object]") {
            ending = "";
            break;
        }
        if (wanted == "[not function]")
            wanted = "function";
        // A class table where a class-level call wants one; nil failed there already.
        if (place == 1 && !expected.empty())
            break;
        if (place == 1 && wanted != "number" && wanted != "string" && wanted != "boolean" && wanted != "function") {
            lua_pushnil(L);
            lua_pushvalue(L, function);
            lua_pushnil(L);
            lua_pushlightuserdata(L, &probe);
            bool nilRejected = lua_pcall(L, 2, 0, 0) != 0 && lua_isstring(L, -1) &&
                               std::string(lua_tostring(L, -1)).find("argument #1 is 'nil'") != std::string::npos;
            wanted = nilRejected ? "class " + wanted : wanted;
        }
        expected.push_back(wanted);
    }
    lua_settop(L, function);
    std::string text = "(";
    for (size_t i = 0; i < expected.size(); ++i)
        text += (i ? ", " : "") + expected[i];
    if (!ending.empty())
        text += std::string(expected.empty() ? "" : ", ") + ending;
    return text + ")";
}

// A class: its base, its operations ("Class:op"), its fields ("Class.x") and constants.
void listClass(lua_State* L, const std::string& name, std::vector<Entry>& entries) {
    int table = lua_gettop(L);
    std::string detail;
    if (lua_getmetatable(L, table)) {
        std::string base = classNameOf(L, -1);
        lua_pop(L, 1);
        if (!base.empty() && base != "tolua_commonclass")
            detail = "< " + base;
    }
    lua_getfield(L, table, ".call");
    if (lua_isfunction(L, -1))
        detail += std::string(detail.empty() ? "" : " ") + "(made by calling " + name + "(...))";
    lua_pop(L, 1);
    entries.push_back({name, "class", detail});
    for (const std::string& key : keysOf(L, table)) {
        if (isInternal(key))
            continue;
        lua_getfield(L, table, key.c_str());
        if (lua_isfunction(L, -1))
            entries.push_back({name + ":" + key, "method", probeArguments(L, table)});
        else if (lua_type(L, -1) == LUA_TNUMBER)
            entries.push_back({name + "." + key, "constant", numberText(L, -1)});
        lua_pop(L, 1);
    }
    lua_getfield(L, table, ".get");
    if (lua_istable(L, -1))
        for (const std::string& key : keysOf(L, -1))
            entries.push_back({name + "." + key, "field", ""});
    lua_pop(L, 1);
}

void listModule(lua_State* L, const std::string& name, std::vector<Entry>& entries) {
    int table = lua_gettop(L);
    entries.push_back({name, "module", ""});
    for (const std::string& key : keysOf(L, table)) {
        lua_getfield(L, table, key.c_str());
        std::string detail = lua_type(L, -1) == LUA_TNUMBER     ? numberText(L, -1)
                             : lua_type(L, -1) == LUA_TFUNCTION ? probeArguments(L, table)
                                                                : std::string();
        entries.push_back({name + "." + key, valueKind(L, -1), detail});
        lua_pop(L, 1);
    }
}

std::vector<Entry> registeredNames(lua_State* L) {
    Baseline base = baseline();
    std::vector<Entry> entries;
    for (const std::string& name : keysOf(L, LUA_GLOBALSINDEX)) {
        lua_getglobal(L, name.c_str());
        if (base.globals.count(name)) {
            // A standard library: only what the runtime added to it.
            if (lua_istable(L, -1) && name != "_G" && name != "package")
                for (const std::string& member : keysOf(L, -1))
                    if (!base.libraryMembers.count(name + "." + member))
                        entries.push_back({name + "." + member, "function", ""});
        } else if (lua_istable(L, -1)) {
            if (classNameOf(L, -1) == name)
                listClass(L, name, entries);
            else
                listModule(L, name, entries);
        } else {
            std::string detail = lua_type(L, -1) == LUA_TNUMBER     ? numberText(L, -1)
                                 : lua_type(L, -1) == LUA_TFUNCTION ? probeArguments(L, LUA_GLOBALSINDEX)
                                                                    : std::string();
            entries.push_back({name, valueKind(L, -1), detail});
        }
        lua_settop(L, 0);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

} // namespace

int printApi(const Options& options) {
    // A throw-away writable directory and resource root: nothing of a real game is touched.
    char scratch[] = "/tmp/veld-sim-api-XXXXXX";
    if (!mkdtemp(scratch))
        failUsage("cannot make a scratch directory for --api");
    engine::FileUtils::sharedFileUtils()->setResourceRoot(scratch);
    engine::FileUtils::sharedFileUtils()->setWritablePath(std::string(scratch) + "/");
    VELD::setStartupPauseSeconds(0);
    VELD::setScriptHostExtension(registerSimModule);
    VELD::onSurfaceCreated(options.width, options.height);

    int status = 1;
    if (engine::LuaEngine* luaEngine = engine::LuaEngine::installed()) {
        // What probed functions print must not mix with the listing.
        fflush(stdout);
        int listing = dup(STDOUT_FILENO);
        int nowhere = open("/dev/null", O_WRONLY);
        if (nowhere >= 0)
            dup2(nowhere, STDOUT_FILENO);
        std::vector<Entry> entries = registeredNames(luaEngine->getLuaState());
        fflush(stdout);
        if (listing >= 0)
            dup2(listing, STDOUT_FILENO);
        for (int fd : {listing, nowhere})
            if (fd >= 0)
                close(fd);
        for (const Entry& entry : entries)
            printf("%-9s %s%s%s\n", entry.kind.c_str(), entry.name.c_str(), entry.detail.empty() ? "" : "  ",
                   entry.detail.c_str());
        status = 0;
    } else {
        fprintf(stderr, "veld-sim: the runtime started without a Lua state\n");
    }
    VELD::destroyApplication();
    nftw(scratch, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return status;
}

} // namespace sim
