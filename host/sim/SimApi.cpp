#include "SimApi.h"

#include "SimHost.h"
#include "SimSignature.h"
#include "app/AppRuntime.h"

#include "engine/files/FileUtils.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaSignature.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <set>
#include <string>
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

const std::set<std::string>& luaTypeNames() {
    static const std::set<std::string> names = {"number", "string", "boolean", "table",   "function",
                                                "any",    "nil",    "fun",     "userdata"};
    return names;
}

// The names of one Lua state, each with its kind and, for a function, one entry for each form of
// its signature; and what was found wrong: a function without a signature, a signature that does
// not read, a type that names no class.
class Listing {
public:
    explicit Listing(lua_State* L) : m_L(L) {
        collectClassNames();
        listGlobals();
        // The forms of one function stay in the order they are written.
        std::stable_sort(m_entries.begin(), m_entries.end());
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    // The class names first, so that a signature may name a class listed after it.
    void collectClassNames() {
        for (const std::string& name : keysOf(m_L, LUA_GLOBALSINDEX)) {
            lua_getglobal(m_L, name.c_str());
            if (lua_istable(m_L, -1) && classNameOf(m_L, -1) == name)
                m_classNames.insert(name);
            lua_pop(m_L, 1);
        }
    }

    void listGlobals() {
        Baseline base = baseline();
        for (const std::string& name : keysOf(m_L, LUA_GLOBALSINDEX)) {
            lua_getglobal(m_L, name.c_str());
            if (base.globals.count(name)) {
                // A standard library: only what the runtime added to it.
                if (lua_istable(m_L, -1) && name != "_G" && name != "package")
                    for (const std::string& member : keysOf(m_L, -1))
                        if (!base.libraryMembers.count(name + "." + member))
                            listMember(name + "." + member, member);
            } else if (lua_istable(m_L, -1)) {
                if (m_classNames.count(name))
                    listClass(name);
                else
                    listModule(name);
            } else {
                listValue(name);
            }
            lua_settop(m_L, 0);
        }
    }

    // The value at the top of the stack, registered under name.
    void listValue(const std::string& name) {
        if (lua_isfunction(m_L, -1))
            listFunction("function", name, "");
        else
            m_entries.push_back(
                {name, valueKind(m_L, -1), lua_type(m_L, -1) == LUA_TNUMBER ? numberText(m_L, -1) : ""});
    }

    // table[key] of the table at the top of the stack, listed under name.
    void listMember(const std::string& name, const std::string& key) {
        lua_getfield(m_L, -1, key.c_str());
        listValue(name);
        lua_pop(m_L, 1);
    }

    void listModule(const std::string& name) {
        m_entries.push_back({name, "module", ""});
        for (const std::string& key : keysOf(m_L, -1))
            listMember(name + "." + key, key);
    }

    // A class: its base, its call (Class(...)), its operations ("Class:op"), its fields ("Class.x")
    // and constants.
    void listClass(const std::string& name) {
        const int table = lua_gettop(m_L);
        std::string detail;
        if (lua_getmetatable(m_L, table)) {
            std::string base = classNameOf(m_L, -1);
            lua_pop(m_L, 1);
            if (!base.empty() && base != "tolua_commonclass")
                detail = "< " + base;
        }
        m_entries.push_back({name, "class", detail});
        lua_getfield(m_L, table, ".call");
        if (lua_isfunction(m_L, -1))
            listFunction("call", name, name);
        lua_pop(m_L, 1);
        for (const std::string& key : keysOf(m_L, table)) {
            if (isInternal(key))
                continue;
            lua_getfield(m_L, table, key.c_str());
            if (lua_isfunction(m_L, -1))
                listFunction("method", name + ":" + key, name);
            else if (lua_type(m_L, -1) == LUA_TNUMBER)
                m_entries.push_back({name + "." + key, "constant", numberText(m_L, -1)});
            lua_pop(m_L, 1);
        }
        listFields(table, ".get", name, "");
        listFields(table, ".set", name, " (its setter)");
    }

    // The getters (or setters) of the class's fields; a getter gives the field its entry.
    void listFields(int table, const char* accessors, const std::string& className, const char* what) {
        lua_getfield(m_L, table, accessors);
        if (lua_istable(m_L, -1))
            for (const std::string& key : keysOf(m_L, -1)) {
                lua_getfield(m_L, -1, key.c_str());
                std::string type = fieldType(className + "." + key + what);
                if (!*what)
                    m_entries.push_back({className + "." + key, "field", type});
                lua_pop(m_L, 1);
            }
        lua_pop(m_L, 1);
    }

    // One entry for each form of the function at the top of the stack. receiver is the class the
    // function belongs to ("" for a global or a module's function).
    void listFunction(const std::string& kind, const std::string& name, const std::string& receiver) {
        const char* signature = engine::lua::signatureOf(m_L, -1);
        if (!signature) {
            m_problems.push_back(name + " has no signature");
            return;
        }
        std::vector<Form> forms;
        std::string error;
        if (!parseSignature(signature, forms, error)) {
            m_problems.push_back(name + ": the signature \"" + signature + "\": " + error);
            return;
        }
        // Class(...): tolua++ passes the class first, which the caller does not write.
        const bool call = kind == "call";
        for (const Form& form : forms) {
            const bool fits = call ? form.receiver == Form::Receiver::Class
                                   : receiver.empty() == (form.receiver == Form::Receiver::None);
            if (!fits) {
                m_problems.push_back(name + ": a form that " +
                                     (call               ? "does not begin with class"
                                      : receiver.empty() ? "begins with self or class"
                                                         : "does not begin with self or class"));
                continue;
            }
            std::string first;
            if (!call && form.receiver == Form::Receiver::Object)
                first = receiver;
            else if (!call && form.receiver == Form::Receiver::Class)
                first = "class " + receiver;
            for (const Parameter& parameter : form.parameters)
                checkTypeNames(name, parameter.type);
            for (const Result& result : form.results)
                checkTypeNames(name, result.type);
            const std::string results = resultList(form);
            m_entries.push_back(
                {name, kind, "(" + argumentList(form, first) + ")" + (results.empty() ? "" : " -> " + results)});
        }
    }

    // The type a field's accessor (the function at the top of the stack) carries; "" when it has
    // none that reads.
    std::string fieldType(const std::string& name) {
        const char* signature = engine::lua::signatureOf(m_L, -1);
        Type type;
        std::string error;
        if (!signature) {
            m_problems.push_back(name + " has no type");
        } else if (!parseType(signature, type, error)) {
            m_problems.push_back(name + ": the type \"" + signature + "\": " + error);
        } else {
            checkTypeNames(name, type);
            return kindOf(type);
        }
        return "";
    }

    void checkTypeNames(const std::string& name, const Type& type) {
        std::vector<std::string> names;
        typeNames(type, names);
        for (const std::string& typeName : names)
            if (!luaTypeNames().count(typeName) && !m_classNames.count(typeName))
                m_problems.push_back(name + ": the signature names the type '" + typeName + "', which is no class");
    }

    lua_State* m_L;
    std::set<std::string> m_classNames;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_problems;
};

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
        Listing listing(luaEngine->getLuaState());
        for (const Entry& entry : listing.entries())
            printf("%-9s %s%s%s\n", entry.kind.c_str(), entry.name.c_str(), entry.detail.empty() ? "" : "  ",
                   entry.detail.c_str());
        for (const std::string& problem : listing.problems())
            fprintf(stderr, "veld-sim: --api: %s\n", problem.c_str());
        status = listing.problems().empty() ? 0 : 1;
    } else {
        fprintf(stderr, "veld-sim: the runtime started without a Lua state\n");
    }
    VELD::destroyApplication();
    nftw(scratch, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return status;
}

} // namespace sim
