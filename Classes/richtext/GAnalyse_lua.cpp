// Script class GAnalyse (class-level operations) and the handler calls of the analyser's walk.
#include "richtext/GAnalyse.h"
#include "script/GLuaExt.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

constexpr const char* kClass = "GAnalyse";
using namespace engine::lua;

int w_GAnalyse_registerScriptFunc(lua_State* L) {
    constexpr const char* op = "registerScriptFunc";
    checkClass(L, kClass, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 0);
    GAnalyse::registerScriptFunc(toHandler(L, 2));
    return 0;
}

int w_GAnalyse_Analyse(lua_State* L) {
    constexpr const char* op = "Analyse";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    bool ok = GAnalyse::Analyse(toString(L, 2)) != 0;
    // A failed analysis leaves the previous tree in place; walking it would report stale items.
    if (ok)
        GAnalyse::visit(L, GAnalyse::getRoot());
    // A failing handler empties this call's stack, so the result is pushed afresh.
    pushBool(L, ok);
    return 1;
}

} // namespace

void GAnalyse::callHandler(lua_State* L, const SItem* text, const SItem* element) {
    if (!L || m_scriptHandle == 0 || !GLuaExt::getLuaEngine())
        return;
    if (text)
        lua_pushlstring(L, text->name.data(), text->name.size());
    else
        lua_pushnil(L);
    lua_newtable(L);
    // A run directly under the root has no element: its table names the empty element.
    if (element)
        lua_pushlstring(L, element->name.data(), element->name.size());
    else
        lua_pushliteral(L, "");
    lua_setfield(L, -2, "name");
    if (element) {
        // After the name, so that a property called "name" overwrites it.
        for (const auto& prop : element->props) {
            lua_pushlstring(L, prop.first.data(), prop.first.size());
            lua_pushlstring(L, prop.second.data(), prop.second.size());
            lua_rawset(L, -3);
        }
    }
    GLuaExt::callHandler(m_scriptHandle, 2);
}

void registerGAnalyse(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "registerScriptFunc", w_GAnalyse_registerScriptFunc);
    function(L, "Analyse", w_GAnalyse_Analyse);
    endClass(L);
}

} // namespace VELD
