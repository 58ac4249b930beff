#include "SimApi.h"

#include "SimApiFormats.h"
#include "SimHost.h"
#include "SimSignature.h"
#include "app/AppRuntime.h"

#include "engine/files/FileUtils.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaSignature.h"
#include "engine/lua/LuaStack.h"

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

// The string keys of the table at index, sorted.
std::vector<std::string> keysOf(lua_State* L, int index) {
    std::vector<std::string> keys;
    index = engine::lua::absoluteIndex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TSTRING)
            keys.push_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The names of a plain Lua state, with tolua++ when withTolua: the names that are not the runtime's.
struct Baseline {
    std::set<std::string> globals;
    std::set<std::string> libraryMembers; // "string.format"
};

Baseline baseline(bool withTolua) {
    Baseline base;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (withTolua)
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
    index = engine::lua::absoluteIndex(L, index);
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

// Reads the names of one Lua state into an Api, noting what is wrong on the way.
class Reader {
public:
    explicit Reader(lua_State* L) : m_L(L) {
        collectClassNames();
        readGlobals();
    }

    Api& api() { return m_api; }

private:
    // The class names first, so that a signature may name a class read after it.
    void collectClassNames() {
        for (const std::string& name : keysOf(m_L, LUA_GLOBALSINDEX)) {
            lua_getglobal(m_L, name.c_str());
            if (lua_istable(m_L, -1) && classNameOf(m_L, -1) == name)
                m_classNames.insert(name);
            lua_pop(m_L, 1);
        }
    }

    void readGlobals() {
        const Baseline lua = baseline(false);
        const Baseline tolua = baseline(true);
        for (const std::string& name : keysOf(m_L, LUA_GLOBALSINDEX)) {
            lua_getglobal(m_L, name.c_str());
            if (lua.globals.count(name)) {
                // A standard library: only what the runtime added to it.
                if (lua_istable(m_L, -1) && name != "_G" && name != "package") {
                    ApiTable additions;
                    additions.name = name;
                    for (const std::string& member : keysOf(m_L, -1))
                        if (!tolua.libraryMembers.count(name + "." + member))
                            readMember(additions, member);
                    if (!isEmpty(additions))
                        m_api.libraryAdditions.push_back(std::move(additions));
                }
            } else if (tolua.globals.count(name)) {
                ApiTable library;
                library.name = name;
                if (lua_istable(m_L, -1))
                    for (const std::string& member : keysOf(m_L, -1))
                        readMember(library, member, false);
                m_api.foreignLibraries.push_back(std::move(library));
            } else if (lua_istable(m_L, -1) && m_classNames.count(name)) {
                readClass(name);
            } else if (lua_istable(m_L, -1)) {
                ApiTable module;
                module.name = name;
                for (const std::string& member : keysOf(m_L, -1))
                    readMember(module, member);
                m_api.modules.push_back(std::move(module));
            } else {
                readValue(m_api.globals, name);
            }
            lua_settop(m_L, 0);
        }
    }

    static bool isEmpty(const ApiTable& table) {
        return table.functions.empty() && table.constants.empty() && table.values.empty();
    }

    // The value at the top of the stack, as table[key]. A function without a signature is a
    // problem only where the runtime registered it.
    void readValue(ApiTable& table, const std::string& key, bool registered = true) {
        const std::string name = table.name.empty() ? key : table.name + "." + key;
        switch (lua_type(m_L, -1)) {
        case LUA_TFUNCTION:
            table.functions.push_back({key, registered ? formsOf(name, "") : std::vector<Form>()});
            break;
        case LUA_TNUMBER:
            table.constants.push_back({key, numberText(m_L, -1)});
            break;
        case LUA_TTABLE:
            table.values.push_back({key, "module"});
            break;
        case LUA_TUSERDATA:
            table.values.push_back({key, "object"});
            break;
        default:
            table.values.push_back({key, "variable"});
            break;
        }
    }

    // table[key] of the Lua table at the top of the stack.
    void readMember(ApiTable& table, const std::string& key, bool registered = true) {
        lua_getfield(m_L, -1, key.c_str());
        readValue(table, key, registered);
        lua_pop(m_L, 1);
    }

    // A class (its table at the top of the stack): its base, its call (Class(...)), its operations
    // ("Class:op"), its fields ("Class.x") and constants.
    void readClass(const std::string& name) {
        const int table = lua_gettop(m_L);
        ApiTable theClass;
        theClass.name = name;
        if (lua_getmetatable(m_L, table)) {
            std::string base = classNameOf(m_L, -1);
            lua_pop(m_L, 1);
            if (!base.empty() && base != "tolua_commonclass")
                theClass.base = base;
        }
        lua_getfield(m_L, table, ".call");
        if (lua_isfunction(m_L, -1))
            theClass.calls = formsOf(name, name, true);
        lua_pop(m_L, 1);
        for (const std::string& key : keysOf(m_L, table)) {
            if (isInternal(key))
                continue;
            lua_getfield(m_L, table, key.c_str());
            if (lua_isfunction(m_L, -1))
                theClass.functions.push_back({key, formsOf(name + ":" + key, name)});
            else if (lua_type(m_L, -1) == LUA_TNUMBER)
                theClass.constants.push_back({key, numberText(m_L, -1)});
            lua_pop(m_L, 1);
        }
        readFields(theClass, table);
        m_api.classes.push_back(std::move(theClass));
    }

    // The class's fields: a getter gives the field, with its type; a setter is checked as well.
    void readFields(ApiTable& theClass, int table) {
        for (const char* accessors : {".get", ".set"}) {
            const bool getters = accessors[1] == 'g';
            lua_getfield(m_L, table, accessors);
            if (lua_istable(m_L, -1))
                for (const std::string& key : keysOf(m_L, -1)) {
                    lua_getfield(m_L, -1, key.c_str());
                    Type type = fieldType(theClass.name + "." + key + (getters ? "" : " (its setter)"));
                    if (getters)
                        theClass.fields.push_back({key, type});
                    lua_pop(m_L, 1);
                }
            lua_pop(m_L, 1);
        }
    }

    // The forms of the signature of the function at the top of the stack that read and fit.
    // receiver is the class the function belongs to ("" for a global or a module's function); a
    // call (Class(...)) is passed the class first, which the caller does not write.
    std::vector<Form> formsOf(const std::string& name, const std::string& receiver, bool call = false) {
        std::vector<Form> fitting;
        const char* signature = engine::lua::signatureOf(m_L, -1);
        if (!signature) {
            m_api.problems.push_back(name + " has no signature");
            return fitting;
        }
        std::vector<Form> forms;
        std::string error;
        if (!parseSignature(signature, forms, error)) {
            m_api.problems.push_back(name + ": the signature \"" + signature + "\": " + error);
            return fitting;
        }
        for (Form& form : forms) {
            const bool fits = call ? form.receiver == Form::Receiver::Class
                                   : receiver.empty() == (form.receiver == Form::Receiver::None);
            if (!fits) {
                m_api.problems.push_back(name + ": a form that " +
                                         (call               ? "does not begin with class"
                                          : receiver.empty() ? "begins with self or class"
                                                             : "does not begin with self or class"));
                continue;
            }
            for (const Parameter& parameter : form.parameters)
                checkTypeNames(name, parameter.type);
            for (const Result& result : form.results)
                checkTypeNames(name, result.type);
            fitting.push_back(std::move(form));
        }
        return fitting;
    }

    // The type a field's accessor (the function at the top of the stack) carries; none when it
    // has none that reads.
    Type fieldType(const std::string& name) {
        const char* signature = engine::lua::signatureOf(m_L, -1);
        Type type;
        std::string error;
        if (!signature) {
            m_api.problems.push_back(name + " has no type");
        } else if (!parseType(signature, type, error)) {
            m_api.problems.push_back(name + ": the type \"" + signature + "\": " + error);
            type = Type();
        } else {
            checkTypeNames(name, type);
        }
        return type;
    }

    void checkTypeNames(const std::string& name, const Type& type) {
        std::vector<std::string> names;
        typeNames(type, names);
        for (const std::string& typeName : names)
            if (!luaTypeNames().count(typeName) && !m_classNames.count(typeName))
                m_api.problems.push_back(name + ": the signature names the type '" + typeName + "', which is no class");
    }

    lua_State* m_L;
    std::set<std::string> m_classNames;
    Api m_api;
};

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

} // namespace

const ApiTable* Api::findClass(const std::string& name) const {
    auto found = std::lower_bound(classes.begin(), classes.end(), name,
                                  [](const ApiTable& table, const std::string& key) { return table.name < key; });
    return found != classes.end() && found->name == name ? &*found : nullptr;
}

Api readApi(lua_State* L) {
    Reader reader(L);
    return std::move(reader.api());
}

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
        const Api api = readApi(luaEngine->getLuaState());
        const std::string text = options.api == ApiFormat::Luacheck ? luacheckStandardOf(api, VELD_VERSION)
                                 : options.api == ApiFormat::LuaLS  ? luaLSDefinitionsOf(api, VELD_VERSION)
                                                                    : listingOf(api);
        fwrite(text.data(), 1, text.size(), stdout);
        for (const std::string& problem : api.problems)
            fprintf(stderr, "veld-sim: --api: %s\n", problem.c_str());
        status = api.problems.empty() ? 0 : 1;
    } else {
        fprintf(stderr, "veld-sim: the runtime started without a Lua state\n");
    }
    VELD::destroyApplication();
    nftw(scratch, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return status;
}

} // namespace sim
