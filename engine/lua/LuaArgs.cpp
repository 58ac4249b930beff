#include "engine/lua/LuaArgs.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaLookup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {
namespace lua {

namespace {

struct ObjectType {
    const char* name;
    bool (*belongs)(Object*);
    ScriptOwnership ownership;
};

// In order of addition (bases first); touched on the GL thread only.
std::vector<ObjectType>& objectTypes() {
    static std::vector<ObjectType> types;
    return types;
}

const ObjectType* findObjectType(const char* name) {
    for (const ObjectType& type : objectTypes())
        if (std::strcmp(type.name, name) == 0)
            return &type;
    return nullptr;
}

const ObjectType* mostDerivedType(Object* object) {
    const std::vector<ObjectType>& types = objectTypes();
    for (auto it = types.rbegin(); it != types.rend(); ++it)
        if (it->belongs(object))
            return &*it;
    return nullptr;
}

// tolua.cast(object, type); upvalue 1: tolua++'s own cast.
int checkedCast(lua_State* L) {
    const char* target = lua_tostring(L, 2);
    bool ours = false;
    if (lua_type(L, 1) == LUA_TUSERDATA && target && lua_getmetatable(L, 1)) {
        lua_rawget(L, LUA_REGISTRYINDEX); // tolua++ maps each class metatable to its name
        ours = lua_isstring(L, -1) != 0;
        lua_pop(L, 1);
    }
    void* address = ours ? tolua_tousertype(L, 1, nullptr) : nullptr;
    if (!address) {
        lua_pushnil(L);
        return 1;
    }
    tolua_Error err;
    bool honest = tolua_isusertype(L, 1, target, 0, &err) != 0; // its own class or a base
    if (!honest) {
        bool isEngineObject = tolua_isusertype(L, 1, "Object", 0, &err) != 0;
        const ObjectType* type = isEngineObject ? findObjectType(target) : nullptr;
        honest = type && type->belongs(static_cast<Object*>(address));
    }
    if (!honest) {
        lua_settop(L, 1);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    settleMetatable(L, -1); // a cast down gives the datum the derived class's metatable
    return 1;
}

} // namespace

// The texts are formatted into C buffers, not pushed: a pushed text would take the stack slot of
// a missing argument, which tolua++ then reports as a string.
void raiseArgumentError(lua_State* L, const char* op, tolua_Error* err) {
    char text[256];
    std::snprintf(text, sizeof text, "#ferror in function '%s'.", op);
    tolua_error(L, text, err);
    std::abort(); // tolua_error does not return
}

void raiseInvalidSelf(lua_State* L, const char* op) {
    char text[256];
    std::snprintf(text, sizeof text, "invalid 'self' in function '%s'", op);
    luaL_error(L, "%s", text); // what tolua_error does, without reading the text as a format
    std::abort();
}

namespace {

// The class metatable of each type name the checks have met, by the name's address (names are
// literals, so one class may have a few entries); GL thread only, emptied when the state closes.
struct ClassMetatable {
    const void* metatable;
    int uboxRef; // the table of the class's existing user data by address (LUA_NOREF until needed)
};
std::unordered_map<const char*, ClassMetatable>& classMetatables() {
    static std::unordered_map<const char*, ClassMetatable> known;
    return known;
}

// The class's entry; nullptr for a name that is no class.
ClassMetatable* classEntry(lua_State* L, const char* type) {
    auto found = classMetatables().find(type);
    if (found != classMetatables().end())
        return &found->second;
    luaL_getmetatable(L, type);
    const void* metatable = lua_istable(L, -1) ? lua_topointer(L, -1) : nullptr;
    lua_pop(L, 1);
    if (!metatable)
        return nullptr;
    return &classMetatables().emplace(type, ClassMetatable{metatable, LUA_NOREF}).first->second;
}

const void* classMetatable(lua_State* L, const char* type) {
    const ClassMetatable* entry = classEntry(L, type);
    return entry ? entry->metatable : nullptr;
}

// The class's entry, with its table of user data referenced; nullptr for an unknown class.
const ClassMetatable* classWithBox(lua_State* L, const char* type) {
    ClassMetatable* entry = classEntry(L, type);
    if (!entry)
        return nullptr;
    if (entry->uboxRef == LUA_NOREF) {
        luaL_getmetatable(L, type);
        lua_getfield(L, -1, "tolua_ubox");
        if (!lua_istable(L, -1)) { // tolua++ keeps a common one for classes without their own
            lua_pop(L, 1);
            lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
        }
        entry->uboxRef = lua_istable(L, -1) ? luaL_ref(L, LUA_REGISTRYINDEX) : (lua_pop(L, 1), LUA_REFNIL);
        lua_pop(L, 1);
    }
    return entry->uboxRef == LUA_REFNIL ? nullptr : entry;
}

// Pushes the user datum the object has in the table of user data of type's class and gives the
// class's entry; nullptr, with nothing pushed, when it has none.
const ClassMetatable* pushDatum(lua_State* L, void* object, const char* type) {
    const ClassMetatable* entry = classWithBox(L, type);
    if (!entry)
        return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, entry->uboxRef);
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_type(L, -1) == LUA_TUSERDATA)
        return entry;
    lua_pop(L, 1);
    return nullptr;
}

// Pushes the user datum the object already has when its class is exactly type (the common case of
// a returned object), with or without a peer; false, with nothing pushed, when tolua++ must make or
// retype one.
bool pushExisting(lua_State* L, void* object, const char* type) {
    const ClassMetatable* entry = pushDatum(L, object, type);
    if (!entry)
        return false;
    if (lua_getmetatable(L, -1)) {
        const void* metatable = lua_topointer(L, -1);
        const bool exact = metatable == entry->metatable || isTwinOf(metatable, entry->metatable);
        lua_pop(L, 1);
        if (exact)
            return true;
    }
    lua_pop(L, 1);
    return false;
}

// tolua++'s push of an object whose datum it must make or retype: a retyped datum that has a peer
// then takes the twin of its new class.
void pushNewOrRetyped(lua_State* L, void* object, const char* type) {
    tolua_pushusertype(L, object, type);
    settleMetatable(L, -1);
}

// The name of each engine class met so far by its dynamic type; emptied when a class is added.
std::unordered_map<std::type_index, const char*>& typeNames() {
    static std::unordered_map<std::type_index, const char*> names;
    return names;
}

// The instance check's answers by (metatable of the value, checked type name): a value of the
// type itself or of a class derived from it, answered without tolua++'s registry lookups and name
// comparisons. Only answers of "yes" are kept, and they hold while the state lives: classes are
// never collected and a class's bases never change. A slot holds the last pair that fell in it.
// GL thread only; emptied when the state closes.
struct InstanceAnswer {
    const void* metatable;
    const char* type;
};
constexpr size_t kInstanceSlots = 512;
InstanceAnswer g_instances[kInstanceSlots];

InstanceAnswer& instanceSlot(const void* metatable, const char* type) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(metatable) ^ (reinterpret_cast<uintptr_t>(type) * 31);
    return g_instances[(key ^ (key >> 9)) % kInstanceSlots];
}

// The metatable of the user data at index; nullptr for any other value or one without.
const void* userdataMetatable(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    return metatable;
}

// tolua++'s instance check (nil passes, and so does a missing argument when optional), remembered
// for user data that passes.
bool isInstance(lua_State* L, int index, const char* type, bool optional, tolua_Error* err) {
    const void* metatable = userdataMetatable(L, index);
    if (metatable) {
        InstanceAnswer& known = instanceSlot(metatable, type);
        if (known.metatable == metatable && known.type == type)
            return true;
    }
    if (!tolua_isusertype(L, index, type, optional ? 1 : 0, err))
        return false;
    if (metatable)
        instanceSlot(metatable, type) = {metatable, type};
    return true;
}

} // namespace

void forgetClassMetatables() {
    classMetatables().clear();
    forgetTwins();
    for (InstanceAnswer& answer : g_instances)
        answer = InstanceAnswer();
}

void checkClass(lua_State* L, const char* type, const char* op) {
    if (lua_type(L, 1) == LUA_TTABLE && lua_topointer(L, 1) == classMetatable(L, type))
        return;
    tolua_Error err;
    if (!tolua_isusertable(L, 1, type, 0, &err))
        raiseArgumentError(L, op, &err);
}

void checkObject(lua_State* L, int index, const char* type, const char* op) {
    tolua_Error err;
    if (!isInstance(L, index, type, false, &err))
        raiseArgumentError(L, op, &err);
}

void optObject(lua_State* L, int index, const char* type, const char* op) {
    tolua_Error err;
    if (!isInstance(L, index, type, true, &err))
        raiseArgumentError(L, op, &err);
}

void checkValue(lua_State* L, int index, const char* type, const char* op) {
    tolua_Error err;
    if (tolua_isvaluenil(L, index, &err) || !isInstance(L, index, type, false, &err)) {
        err.type = type; // tolua_isvaluenil reports "[not nil]"; name the type instead
        raiseArgumentError(L, op, &err);
    }
}

lua_Number checkConvertedNumber(lua_State* L, int index, const char* op) {
    tolua_Error err;
    if (!tolua_isnumber(L, index, 0, &err))
        raiseArgumentError(L, op, &err);
    return lua_tonumber(L, index);
}

lua_Number optNumber(lua_State* L, int index, lua_Number def, const char* op) {
    return lua_isnone(L, index) ? def : checkNumber(L, index, op);
}

bool checkBool(lua_State* L, int index, const char* op) {
    tolua_Error err;
    if (!tolua_isboolean(L, index, 0, &err))
        raiseArgumentError(L, op, &err);
    return lua_toboolean(L, index) != 0;
}

bool optBool(lua_State* L, int index, bool def, const char* op) {
    return lua_isnoneornil(L, index) ? def : checkBool(L, index, op);
}

const char* checkNullableString(lua_State* L, int index, const char* op, size_t* len) {
    tolua_Error err;
    if (!tolua_isstring(L, index, 0, &err))
        raiseArgumentError(L, op, &err);
    if (len)
        *len = 0;
    return lua_tolstring(L, index, len);
}

const char* checkString(lua_State* L, int index, const char* op, size_t* len) {
    if (lua_isnil(L, index)) {
        tolua_Error err;
        err.index = index;
        err.array = 0;
        err.type = "string";
        raiseArgumentError(L, op, &err);
    }
    return checkNullableString(L, index, op, len);
}

const char* optString(lua_State* L, int index, const char* def, const char* op, size_t* len) {
    if (!lua_isnoneornil(L, index))
        return checkString(L, index, op, len);
    if (len)
        *len = def ? std::strlen(def) : 0;
    return def;
}

void checkFunction(lua_State* L, int index, const char* op) {
    if (lua_isfunction(L, index))
        return;
    tolua_Error err;
    err.index = index;
    err.array = 0;
    err.type = "[not function]";
    raiseArgumentError(L, op, &err);
}

void raiseExtraArgument(lua_State* L, int index, const char* op) {
    tolua_Error err;
    tolua_isnoobj(L, index, &err); // fills in what tolua++ reports for it
    raiseArgumentError(L, op, &err);
}

namespace {
// Retains scripts made and have not released yet, per object; GL thread only.
std::unordered_map<Object*, unsigned>& scriptRetains() {
    static std::unordered_map<Object*, unsigned> counts;
    return counts;
}
} // namespace

void scriptRetain(Object* object) {
    if (isScriptSingleton(object))
        return;
    ++scriptRetains()[object];
    object->retain();
}

void scriptRelease(Object* object) {
    if (isScriptSingleton(object))
        return;
    auto found = scriptRetains().find(object);
    if (found == scriptRetains().end()) {
        log("release of an object the script does not own: %s", objectTypeName(object));
        return;
    }
    if (--found->second == 0)
        scriptRetains().erase(found);
    object->release();
}

void forgetScriptRetains(Object* object) {
    scriptRetains().erase(object);
}

void pushObject(lua_State* L, Object* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // Dead objects' user data are forgotten when they die (see forgetObject), so a datum found for
    // this address belongs to this object.
    const char* type = objectTypeName(object);
    if (!pushExisting(L, object, type))
        pushNewOrRetyped(L, object, type);
}

void forgetObject(lua_State* L, void* address, const char* type) {
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, address);
            lua_rawget(L, -2);
            if (lua_isuserdata(L, -1))
                *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
            lua_pop(L, 1);
            lua_pushlightuserdata(L, address);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

namespace {

// The user datum the object has in its class's table, or nullptr; pushes nothing.
void** datumSlot(lua_State* L, void* object, const char* type) {
    if (!pushDatum(L, object, type))
        return nullptr;
    void** slot = static_cast<void**>(lua_touserdata(L, -1));
    lua_pop(L, 1); // nothing is collected before the caller uses the slot: nothing allocates
    return slot;
}

} // namespace

void pushLent(lua_State* L, void* object, const char* type) {
    if (void** slot = datumSlot(L, object, type); slot && !*slot)
        *slot = object; // the datum of the last loan
    pushObject(L, object, type);
}

void endLoan(lua_State* L, void* object, const char* type) {
    if (void** slot = datumSlot(L, object, type))
        *slot = nullptr;
}

void pushObject(lua_State* L, void* object, const char* type) {
    if (!object)
        lua_pushnil(L);
    else if (!pushExisting(L, object, type))
        pushNewOrRetyped(L, object, type);
}

void dropPeer(lua_State* L, void* object, const char* type) {
    const ClassMetatable* entry = classEntry(L, type);
    if (!entry || !mayHavePeers(entry->metatable) || !pushDatum(L, object, type))
        return;
    lua_getfenv(L, -1);
    const bool peer = !lua_rawequal(L, -1, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    if (peer) {
        lua_pushvalue(L, LUA_REGISTRYINDEX); // tolua++'s mark of no peer
        lua_setfenv(L, -2);
        settleMetatable(L, -1);
    }
    lua_pop(L, 1);
}

void addObjectType(const char* name, bool (*belongs)(Object*), ScriptOwnership ownership) {
    if (!findObjectType(name)) {
        objectTypes().push_back({name, belongs, ownership});
        typeNames().clear();
    }
}

const char* objectTypeName(Object* object) {
    auto found = typeNames().find(typeid(*object));
    if (found != typeNames().end())
        return found->second;
    const ObjectType* type = mostDerivedType(object);
    const char* name = type ? type->name : "Object";
    typeNames().emplace(typeid(*object), name);
    return name;
}

bool isScriptSingleton(Object* object) {
    const ObjectType* type = mostDerivedType(object);
    return type && type->ownership == ScriptOwnership::Singleton;
}

void installCheckedCast(lua_State* L) {
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "cast");
        lua_pushcclosure(L, checkedCast, 1);
        lua_setfield(L, -2, "cast");
    }
    lua_pop(L, 1);
}

void beginClass(lua_State* L, const char* type, const char* base, lua_CFunction collector) {
    tolua_usertype(L, type);
    tolua_cclass(L, type, type, base, collector);
    tolua_beginmodule(L, type);
}

void endClass(lua_State* L) {
    tolua_endmodule(L);
}

} // namespace lua
} // namespace engine
