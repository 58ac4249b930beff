// Script class GAnalyse (class-level operations) and the handler calls of the analyser's walk.
#include "luahost/LuaBinding.h"
#include "richtext/GAnalyse.h"
#include "richtext/richtext_lua.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

constexpr const char* kClass = "GAnalyse";
using namespace engine::lua;

// handler(text or nil, props): props is a new table with the element's name, then its properties.
void callItem(int handler, const SItem* text, const SItem* element) {
    binding::callHandler(handler, [&](lua_State* L) {
        if (text)
            pushString(L, text->name);
        else
            lua_pushnil(L);
        lua_newtable(L);
        // A run directly under the root has no element: its table names the empty element.
        if (!element) {
            pushString(L, "", 0);
            lua_setfield(L, -2, "name");
            return 2;
        }
        pushString(L, element->name);
        lua_setfield(L, -2, "name");
        // After the name, so that a property called "name" overwrites it.
        for (const auto& prop : element->props) {
            pushString(L, prop.first);
            pushString(L, prop.second);
            lua_rawset(L, -3);
        }
        return 2;
    });
}

constexpr GAnalyseEvents kScriptEvents = {callItem};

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
        GAnalyse::visit(GAnalyse::getRoot());
    pushBool(L, ok);
    return 1;
}

} // namespace

void registerGAnalyse(lua_State* L) {
    GAnalyse::setEvents(kScriptEvents);
    beginClass(L, kClass, "");
    function(L, "registerScriptFunc", w_GAnalyse_registerScriptFunc,
             "(class, handler: fun(text: string?, props: table))");
    function(L, "Analyse", w_GAnalyse_Analyse, "(class, text: string) -> boolean");
    endClass(L);
}

} // namespace VELD
