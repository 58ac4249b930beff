// How `object.name` finds its value.
//
// tolua++ keeps a class's methods in its metatable, which is chained to its base class's metatable
// by the metatable's own metatable, and answers every lookup on an object with a C function, the
// class's __index event: the object's peer first (the table of the fields scripts put on it, kept
// as the user datum's environment, where the registry stands for none), then the chain. Here a
// class whose chain has no fields has its metatable as its own __index, so that the VM walks the
// chain itself, live, with no C call. An object of such a class that has a peer wears the class's
// twin instead: a metatable with the class's metamethods, name and bases whose __index reads the
// peer and then walks from the class's metatable. Every way a peer comes or goes (a field stored,
// tolua.setpeer, debug.setfenv) and every push that may retype a datum settles its metatable.
// Classes with fields keep a C lookup (fastIndex) that hands the fields to tolua++.
#include "engine/lua/LuaLookup.h"

#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaStack.h"

#include <unordered_map>

namespace engine {
namespace lua {

namespace {

// registry[&kTwins]: the class metatable of each class that has a twin -> its twin, and each twin
// -> its class metatable.
char kTwins;

// Each class with the table lookup by the address of its metatable, with its twin's (nullptr until
// one is made: until then no object of the class has had a peer). A class that leaves the table
// lookup keeps its entry only once it has a twin. GL thread only, emptied when the state closes.
std::unordered_map<const void*, const void*>& twinAddresses() {
    static std::unordered_map<const void*, const void*> twins;
    return twins;
}

// tolua++'s __index event, the same function for every class.
lua_CFunction g_toluaIndex = nullptr;

// The VM's own bound on __index hops; a longer chain would be a loop.
constexpr int kMaxChain = 100;

// A key that tolua++'s lookup would not read as a number (it tries operator[] for those).
bool isPlainName(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    const char first = lua_tostring(L, index)[0];
    if (!(first == '_' || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return false;
    // "inf", "nan" and their kin read as numbers.
    return !(first == 'i' || first == 'I' || first == 'n' || first == 'N') || !lua_isnumber(L, index);
}

// A number, or a string that reads as one: tolua++ looks such a key up only as a class's
// operator[] (which no class with the table lookup has), never in the class tables.
bool readsAsNumber(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TNUMBER || (type == LUA_TSTRING && !isPlainName(L, index) && lua_isnumber(L, index));
}

// A key of tolua++'s machinery or of the VM's: a metamethod or a "." entry (".get", ".collector").
bool isMetaKey(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    const char* key = lua_tostring(L, index);
    return key[0] == '.' || (key[0] == '_' && key[1] == '_');
}

bool hasPeer(lua_State* L, int index) {
    lua_getfenv(L, index);
    const bool peer = lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    return peer;
}

// Whether the table at the (absolute) index is its own __index: a class with the table lookup.
bool isOwnIndex(lua_State* L, int index) {
    lua_pushliteral(L, "__index");
    lua_rawget(L, index);
    const bool own = lua_rawequal(L, -1, index);
    lua_pop(L, 1);
    return own;
}

// Pushes registry[&kTwins] (nil before the first installFastLookup).
void pushTwins(lua_State* L) {
    lua_pushlightuserdata(L, &kTwins);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// __index of a class metatable; upvalues: tolua++'s own event, the string ".get". Fields: whether
// a class of the metatable's chain has fields; when none has, a name missing from one class goes
// straight on to its base.
template <bool Fields> int fastIndex(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA && isPlainName(L, 2)) {
        lua_getfenv(L, 1); // the peer table; tolua++ leaves the registry there when there is none
        if (!lua_rawequal(L, 3, LUA_REGISTRYINDEX) && lua_istable(L, 3)) {
            lua_pushvalue(L, 2);
            lua_gettable(L, 3); // as tolua++ reads it: through the peer's own metatable
            if (!lua_isnil(L, -1))
                return 1;
        }
        // Nothing is popped on the way: each class leaves its nil and pushes its base. When the room
        // a C function is given runs short, the class in hand moves down to slot 3 (the peer is done
        // with) and the walk goes on from there; a chain of more than 64 classes goes to tolua++.
        if (lua_getmetatable(L, 1)) {
            const int room = (LUA_MINSTACK - 8) / 2;
            for (int depth = 1; depth <= 64; ++depth) {
                if (depth % room == 0) {
                    lua_replace(L, 3);
                    lua_settop(L, 3);
                }
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (!lua_isnil(L, -1))
                    return 1;
                if (Fields) {
                    lua_pushvalue(L, lua_upvalueindex(2));
                    lua_rawget(L, -3); // the class's fields
                    bool field = false;
                    if (lua_istable(L, -1)) {
                        lua_pushvalue(L, 2);
                        lua_rawget(L, -2);
                        field = !lua_isnil(L, -1);
                        lua_pop(L, 1);
                    }
                    lua_pop(L, 1);
                    if (field)
                        break; // a field's getter: tolua++ calls it
                }
                if (!lua_getmetatable(L, -2))
                    return 1; // the nil
            }
        }
        lua_settop(L, 2);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

void pushFastIndex(lua_State* L, bool fields) {
    lua_pushcfunction(L, g_toluaIndex);
    lua_pushliteral(L, ".get");
    lua_pushcclosure(L, fields ? fastIndex<true> : fastIndex<false>, 2);
}

// __index of a twin; upvalue 1: its class's metatable. tolua++'s lookup for a class without
// fields: the peer, read as tolua++ reads it (through its own metatable, for any key), then the
// class tables from the class's own up, for every key that does not read as a number.
int peerIndex(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        lua_getfenv(L, 1);
        if (lua_istable(L, 3) && !lua_rawequal(L, 3, LUA_REGISTRYINDEX)) {
            lua_pushvalue(L, 2);
            lua_gettable(L, 3);
            if (!lua_isnil(L, -1))
                return 1;
        }
        lua_settop(L, 2);
    }
    if (readsAsNumber(L, 2)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    for (int depth = 0; depth < kMaxChain; ++depth) {
        lua_pushvalue(L, 2);
        lua_rawget(L, 3);
        if (!lua_isnil(L, -1) || !lua_getmetatable(L, 3))
            return 1;
        lua_replace(L, 3);
        lua_pop(L, 1);
    }
    lua_pushnil(L);
    return 1;
}

// Pushes the twin of the class metatable at the (absolute) index plain, made the first time it is
// needed: the class's metamethods and "." entries, the class's base as its own metatable, the
// class's name in the registry (tolua.type and the instance checks read it there) and the class's
// bases plus the class itself as its tolua_super entry, so that tolua++ leaves the twin on a datum
// pushed again with the class's own name or a base's. getmetatable(object) still gives the class
// table.
void pushTwin(lua_State* L, int plain) {
    pushTwins(L);
    lua_pushvalue(L, plain);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    const int twin = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, plain)) {
        if (isMetaKey(L, -2)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, twin);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pushliteral(L, "__index");
    lua_pushvalue(L, plain);
    lua_pushcclosure(L, peerIndex, 1);
    lua_rawset(L, twin);
    lua_pushliteral(L, "__metatable");
    lua_pushvalue(L, plain);
    lua_rawset(L, twin);
    if (lua_getmetatable(L, plain))
        lua_setmetatable(L, twin);

    lua_pushvalue(L, plain);
    lua_rawget(L, LUA_REGISTRYINDEX); // the class's name
    const int name = lua_gettop(L);
    lua_pushvalue(L, twin);
    lua_pushvalue(L, name);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, twin);
        lua_newtable(L);
        lua_pushvalue(L, plain);
        lua_rawget(L, -4); // the class's bases
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -5);
            }
        }
        lua_pop(L, 1);
        lua_pushvalue(L, name);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        lua_rawset(L, -3);
    }
    lua_settop(L, twin);

    lua_pushvalue(L, plain);
    lua_pushvalue(L, twin);
    lua_rawset(L, twin - 1);
    lua_pushvalue(L, twin);
    lua_pushvalue(L, plain);
    lua_rawset(L, twin - 1);
    lua_remove(L, twin - 1);
    twinAddresses()[lua_topointer(L, plain)] = lua_topointer(L, -1);
}

// Whether the chain of the class metatable at the (absolute) index holds the table at index
// wanted.
bool chainHolds(lua_State* L, int index, int wanted) {
    lua_pushvalue(L, index);
    bool holds = false;
    for (int depth = 0; !holds && depth < kMaxChain; ++depth) {
        holds = lua_rawequal(L, -1, wanted);
        if (!lua_getmetatable(L, -1))
            break;
        lua_replace(L, -2);
    }
    lua_pop(L, 1);
    return holds;
}

// Takes the class metatable at the (absolute) index cls, and every class with the table lookup
// below it, back to the C lookup, which leaves a key that reads as a number to tolua++.
void leaveTableLookup(lua_State* L, int cls) {
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        const int value = lua_gettop(L);
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, value) && isOwnIndex(L, value) &&
            chainHolds(L, value, cls)) {
            lua_pushliteral(L, "__index");
            pushFastIndex(L, false);
            lua_rawset(L, value); // an existing key of the value: the walk of the registry goes on
            auto known = twinAddresses().find(lua_topointer(L, value));
            if (known != twinAddresses().end() && !known->second)
                twinAddresses().erase(known); // its objects may now have peers without a twin
        }
        lua_pop(L, 1);
    }
}

// A new key has gone into the class table at index cls: its twin gets it too when it is one that
// the twin holds, and a key that reads as a number takes the class off the table lookup (through
// a table, the VM would find what tolua++ never does).
void classKeyAdded(lua_State* L, int cls, int key) {
    if (isMetaKey(L, key)) {
        pushTwins(L);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, cls);
            lua_rawget(L, -2);
            if (lua_istable(L, -1) && isTwinOf(lua_topointer(L, -1), lua_topointer(L, cls))) {
                lua_pushvalue(L, key);
                lua_pushvalue(L, key);
                lua_rawget(L, cls);
                lua_rawset(L, -3);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    if (readsAsNumber(L, key) && isOwnIndex(L, cls))
        leaveTableLookup(L, cls);
}

// __newindex of the classes with the table lookup and of their twins.
// On an object: what tolua++ does for a class without fields, which finds no setter up the chain:
// the value goes into the object's peer, made on the first store, and the object moves to its
// twin then. On a class table (Class.name = value for a name the class does not have yet): the
// class's setter of that name when it has one, else the value is stored in the class table, as
// tolua++ does for a root class. For any other class tolua++ hands the store on to the base's
// metatable, which hands it on to its own, and so on until the C stack overflows.
int newIndex(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        lua_getfenv(L, 1);
        if (lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfenv(L, 1);
            settleMetatable(L, 1);
        }
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_settable(L, -3);
        return 0;
    }
    if (!lua_istable(L, 1))
        return 0;
    lua_pushliteral(L, ".set");
    lua_rawget(L, 1);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (lua_iscfunction(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
    }
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, 1);
    classKeyAdded(L, 1, 2);
    return 0;
}

// Calls the function in upvalue 1 with this call's arguments (left in place) and results.
void callWrapped(lua_State* L, int arguments, int results) {
    lua_pushvalue(L, lua_upvalueindex(1));
    for (int i = 1; i <= arguments; ++i)
        lua_pushvalue(L, i);
    lua_call(L, arguments, results);
}

// tolua.setpeer(object, peer); upvalue 1: tolua++'s own, which takes its arguments from the top of
// the stack. tolua++ would make any value the peer (an environment that is no table crashes the
// next lookup), so a peer must be a table or nil; then the object's metatable follows.
int setPeer(lua_State* L) {
    const int top = lua_gettop(L);
    if (top >= 2 && lua_isuserdata(L, top - 1) && !lua_istable(L, top) && !lua_isnil(L, top))
        luaL_error(L, "Invalid argument #2 to setpeer: table expected.");
    callWrapped(L, top, 0);
    if (top >= 2)
        settleMetatable(L, top - 1);
    return 0;
}

// debug.setfenv(object, table); upvalue 1: the debug library's own.
int setEnvironment(lua_State* L) {
    const int top = lua_gettop(L);
    callWrapped(L, top, LUA_MULTRET);
    settleMetatable(L, 1);
    return lua_gettop(L) - top;
}

// Replaces module[name] with fn wrapping it, unless it is wrapped already.
void wrapFunction(lua_State* L, const char* module, const char* name, lua_CFunction fn) {
    lua_getglobal(L, module);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
        if (lua_isfunction(L, -1) && lua_tocfunction(L, -1) != fn) {
            lua_pushcclosure(L, fn, 1);
            lua_setfield(L, -2, name);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

// What the chain of the class metatable on top of the stack allows: the table lookup when no class
// of it has fields (getters, setters, an operator[]) or the C lookup (no class that left the table
// lookup, no table that is no class), and whether a class of it has getters.
struct Chain {
    bool tableLookup = true;
    bool getters = false;
};

bool hasEntries(lua_State* L, int table, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, table);
    bool entries = false;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        if (lua_next(L, -2)) {
            entries = true;
            lua_pop(L, 2);
        }
    } else {
        entries = !lua_isnil(L, -1);
    }
    lua_pop(L, 1);
    return entries;
}

Chain chainOf(lua_State* L, lua_CFunction toluaIndex) {
    Chain chain;
    lua_pushvalue(L, -1);
    for (int depth = 0; depth < kMaxChain; ++depth) {
        const int cls = lua_gettop(L);
        const bool getters = hasEntries(L, cls, ".get");
        chain.getters = chain.getters || getters;
        if (getters || hasEntries(L, cls, ".set") || hasEntries(L, cls, ".geti") || hasEntries(L, cls, ".seti"))
            chain.tableLookup = false;
        lua_pushvalue(L, cls);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_rawget(L, LUA_REGISTRYINDEX); // registry[registry[cls]] is cls for a class
        const bool isClass = lua_rawequal(L, -1, cls);
        lua_pop(L, 1);
        lua_pushliteral(L, "__index");
        lua_rawget(L, cls);
        const bool unchanged = lua_rawequal(L, -1, cls) || lua_tocfunction(L, -1) == toluaIndex;
        lua_pop(L, 1);
        if (!isClass || !unchanged)
            chain.tableLookup = false;
        if (!lua_getmetatable(L, cls))
            break;
        lua_replace(L, cls);
    }
    lua_pop(L, 1);
    return chain;
}

} // namespace

void settleMetatable(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA)
        return;
    index = absoluteIndex(L, index);
    if (!lua_getmetatable(L, index))
        return;
    const int metatable = lua_gettop(L);
    const bool peer = hasPeer(L, index);
    if (isOwnIndex(L, metatable)) {
        if (peer) {
            pushTwin(L, metatable);
            lua_setmetatable(L, index);
        }
    } else if (!peer) {
        pushTwins(L);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, metatable);
            lua_rawget(L, -2);
            if (lua_istable(L, -1) && isTwinOf(lua_topointer(L, metatable), lua_topointer(L, -1)))
                lua_setmetatable(L, index); // back to the class's own
        }
    }
    lua_settop(L, metatable - 1);
}

bool isTwinOf(const void* metatable, const void* plain) {
    auto found = twinAddresses().find(plain);
    return found != twinAddresses().end() && found->second == metatable;
}

bool mayHavePeers(const void* plain) {
    auto found = twinAddresses().find(plain);
    return found == twinAddresses().end() || found->second;
}

void forgetTwins() {
    twinAddresses().clear();
}

void installFastLookup(lua_State* L) {
    StackCheck guard(L, 0);
    pushTwins(L);
    const bool first = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (first) {
        lua_pushlightuserdata(L, &kTwins);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
        wrapFunction(L, "tolua", "setpeer", setPeer);
        wrapFunction(L, "debug", "setfenv", setEnvironment);
    }
    lua_pushcfunction(L, newIndex);
    const int store = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        // A class: registry[name] is its metatable and registry[metatable] its name.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            const int cls = lua_gettop(L);
            lua_pushvalue(L, cls);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool isClass = lua_isstring(L, -1) && lua_rawequal(L, -1, cls - 1);
            lua_pop(L, 1);
            lua_pushliteral(L, "__index");
            lua_rawget(L, cls);
            lua_CFunction index = lua_tocfunction(L, -1);
            lua_pop(L, 1);
            const bool untouched = index && index != fastIndex<true> && index != fastIndex<false>;
            if (isClass && untouched && (!g_toluaIndex || index == g_toluaIndex)) {
                g_toluaIndex = index;
                const Chain chain = chainOf(L, index);
                // Only the existing keys of the class are set: the walk of the registry goes on.
                lua_pushliteral(L, "__index");
                if (chain.tableLookup) {
                    lua_pushvalue(L, cls);
                    lua_rawset(L, cls);
                    lua_pushliteral(L, "__newindex");
                    lua_pushvalue(L, store);
                    lua_rawset(L, cls);
                    twinAddresses().emplace(lua_topointer(L, cls), nullptr);
                } else {
                    pushFastIndex(L, chain.getters);
                    lua_rawset(L, cls);
                }
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace lua
} // namespace engine
