// The widgets' calls into Lua, all through the engine's handler path on the stack of the current
// call (a coroutine's, when a script in one made the call).
#include "GCommon/WidgetScript.h"
#include "GCommon/widget_lua.h"
#include "luahost/GLuaExt.h"
#include "luahost/LuaBinding.h"

#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"
#include "engine/views/ListView.h"
#include "engine/views/TableView.h"

namespace VELD {

namespace {

using namespace engine::lua;

int countAsked(int handler) {
    if (!handler || !GLuaExt::getLuaEngine())
        return 0;
    return GLuaExt::callHandler(handler, 0);
}

engine::Size sizeAsked(int handler) {
    engine::LuaEngine* luaEngine = GLuaExt::getLuaEngine();
    if (!handler || !luaEngine)
        return {};
    lua_State* L = luaEngine->callState();
    StackCheck guard(L, 0);
    if (!luaEngine->callFunctionByHandler(handler, 0, 2))
        return {};
    engine::Size size;
    // Both must be real numbers: a string such as "12" is refused, and a handler that returns one
    // value leaves nil on top, since Lua fills up the two results asked for. Results 120, 40 put
    // 120 at -2 as the width and 40 at -1 as the height.
    if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER)
        size = {static_cast<float>(lua_tonumber(L, -2)), static_cast<float>(lua_tonumber(L, -1))};
    lua_pop(L, 2);
    return size;
}

engine::TableViewCell* cellAsked(int handler, engine::TableViewCell* cell, unsigned index, bool isNew) {
    engine::LuaEngine* luaEngine = GLuaExt::getLuaEngine();
    if (!handler || !luaEngine)
        return nullptr;
    lua_State* L = luaEngine->callState();
    StackCheck guard(L, 0);
    pushObject(L, cell);
    pushNumber(L, index);
    pushBool(L, isNew);
    if (!luaEngine->callFunctionByHandler(handler, 3, 1))
        return nullptr;
    // tolua++ reads its index again after pushing, so the result is named by its absolute index.
    int result = lua_gettop(L);
    tolua_Error err;
    engine::TableViewCell* given = nullptr;
    // tolua_isusertype accepts nil as well, so nil is ruled out first.
    if (!lua_isnil(L, result) && tolua_isusertype(L, result, "TableViewCell", 0, &err))
        given = toObject<engine::TableViewCell>(L, result);
    // No retain is made here, so a caller that keeps the cell must take its own reference.
    lua_pop(L, 1);
    return given;
}

void cellTouched(int handler, engine::TableViewCell* cell, int state, const engine::Point& location) {
    // The lambda pushes the arguments and returns their number, which must match the pushes. It
    // captures by reference, so it relies on running before this function returns. The state goes
    // over as a plain number: TABLECELL_MOVED reaches the script as 2.
    if (handler)
        binding::callHandler(handler, [&](lua_State* L) {
            pushObject(L, cell);
            pushNumber(L, state);
            pushValue(L, location);
            return 3;
        });
}

void cellTapped(int handler, engine::TableViewCell* cell) {
    if (handler)
        binding::callHandler(handler, [&](lua_State* L) {
            pushObject(L, cell);
            return 1;
        });
}

void listAsked(int handler, engine::ListView* list, engine::ListViewProtocol* record) {
    if (handler)
        binding::callHandler(handler, [&](lua_State* L) {
            pushObject(L, list);
            pushObject(L, record);
            return 2;
        });
}

void textInputNotified(int handler) {
    if (handler)
        binding::callHandler(handler, [](lua_State* L) {
            // The argument is a fixed 0, so the script cannot tell from it whether the input
            // became active or inactive.
            pushNumber(L, 0);
            return 1;
        });
}

void imageLoaded(int handler, const char* name) {
    if (handler)
        binding::callHandler(handler, [&](lua_State* L) {
            pushString(L, name);
            return 1;
        });
}

void animationPlayed(int handler, engine::Node* sprite) {
    if (handler)
        binding::callHandler(handler, [&](lua_State* L) {
            pushObject(L, sprite);
            return 1;
        });
}

} // namespace

void installLuaWidgetScript() {
    // The list fills WidgetEvents by position, so it follows the order of the struct's fields; a
    // field added at the end without an entry here would be a null function pointer.
    setWidgetEvents({countAsked, sizeAsked, cellAsked, cellTouched, cellTapped, listAsked, textInputNotified,
                     imageLoaded, animationPlayed});
}

} // namespace VELD
