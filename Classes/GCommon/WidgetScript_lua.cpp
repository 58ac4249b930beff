// The widgets' calls into Lua, all through the engine's handler path on the stack of the current
// call (a coroutine's, when a script in one made the call).
#include "GCommon/WidgetScript.h"
#include "script/GLuaExt.h"
#include "script/ScriptModules.h"

#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"
#include "engine/views/ListView.h"
#include "engine/views/TableView.h"

namespace VELD {

namespace {

using namespace engine::lua;

class LuaWidgetScript : public WidgetScript {
public:
    int callForInteger(int handler) override {
        if (!handler || !GLuaExt::getLuaEngine())
            return 0;
        return GLuaExt::callHandler(handler, 0);
    }

    engine::Size callForSize(int handler) override {
        engine::LuaEngine* luaEngine = GLuaExt::getLuaEngine();
        if (!handler || !luaEngine)
            return {};
        lua_State* L = luaEngine->callState();
        StackCheck guard(L, 0);
        if (!luaEngine->callFunctionByHandler(handler, 0, 2))
            return {};
        engine::Size size;
        if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER)
            size = {static_cast<float>(lua_tonumber(L, -2)), static_cast<float>(lua_tonumber(L, -1))};
        lua_pop(L, 2);
        return size;
    }

    engine::TableViewCell* callForCell(int handler, engine::TableViewCell* cell, unsigned index, bool isNew) override {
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
        if (!lua_isnil(L, result) && tolua_isusertype(L, result, "TableViewCell", 0, &err))
            given = toObject<engine::TableViewCell>(L, result);
        lua_pop(L, 1);
        return given;
    }

    void callCellTouched(int handler, engine::TableViewCell* cell, int state, const engine::Point& location) override {
        lua_State* L = GLuaExt::getLuaState();
        if (!handler || !L)
            return;
        StackCheck guard(L, 0);
        pushObject(L, cell);
        pushNumber(L, state);
        pushValue(L, location);
        GLuaExt::callHandler(handler, 3);
    }

    void callCellTapped(int handler, engine::TableViewCell* cell) override {
        lua_State* L = GLuaExt::getLuaState();
        if (!handler || !L)
            return;
        StackCheck guard(L, 0);
        pushObject(L, cell);
        GLuaExt::callHandler(handler, 1);
    }

    void callListRequest(int handler, engine::ListView* list, engine::ListViewProtocol* record) override {
        lua_State* L = GLuaExt::getLuaState();
        if (!handler || !L)
            return;
        StackCheck guard(L, 0);
        pushObject(L, list);
        pushObject(L, record);
        GLuaExt::callHandler(handler, 2);
    }
};

} // namespace

void installLuaWidgetScript() {
    static LuaWidgetScript script;
    WidgetScript::install(&script);
}

} // namespace VELD
