// The `sim` script module: lets a script drive the game the way a person and the phone would.
#include "SimHost.h"

#include "app/AppRuntime.h"

#include "engine/base/GLView.h"

#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace sim {

HostState& host() {
    static HostState state;
    return state;
}

void deliverPendingInput() {
    std::vector<InputEvent> events;
    events.swap(host().pendingInput);
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    for (const InputEvent& event : events) {
        switch (event.kind) {
        case InputEvent::Kind::Background:
            VELD::onEnterBackground();
            break;
        case InputEvent::Kind::Foreground:
            VELD::onEnterForeground();
            break;
        case InputEvent::Kind::Touch: {
            // GL points to frame pixels with the origin at the top, as a touch screen reports them.
            engine::Point pixels = view->designToFramePixels({event.x, event.y});
            float x = pixels.x, y = view->getFrameSize().height - pixels.y;
            view->handleTouches(event.phase, 1, &event.id, &x, &y);
            break;
        }
        }
    }
}

namespace {

int frame(lua_State* L) {
    lua_pushnumber(L, host().frame);
    return 1;
}

int touch(lua_State* L) {
    static const char* const phases[] = {"began", "moved", "ended", "cancelled", nullptr};
    static const engine::TouchPhase values[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                                engine::TouchPhase::Ended, engine::TouchPhase::Cancelled};
    int phase = luaL_checkoption(L, 1, nullptr, phases);
    InputEvent event{InputEvent::Kind::Touch};
    event.phase = values[phase];
    event.id = static_cast<int>(luaL_checknumber(L, 2));
    event.x = static_cast<float>(luaL_checknumber(L, 3));
    event.y = static_cast<float>(luaL_checknumber(L, 4));
    host().pendingInput.push_back(event);
    return 0;
}

int background(lua_State*) {
    host().pendingInput.push_back({InputEvent::Kind::Background});
    return 0;
}

int foreground(lua_State*) {
    host().pendingInput.push_back({InputEvent::Kind::Foreground});
    return 0;
}

int screenshot(lua_State* L) {
    luaL_checkstring(L, 1);
    lua_pushboolean(L, 0); // this build draws headless with no renderer, so there are no pixels to save
    return 1;
}

int quit(lua_State* L) {
    host().quitRequested = true;
    host().quitStatus = static_cast<int>(luaL_optnumber(L, 1, 0));
    return 0;
}

int notAvailable(lua_State* L) {
    return luaL_error(L, "sim.%s is not available in this build", lua_tostring(L, lua_upvalueindex(1)));
}

} // namespace

void registerSimModule(lua_State* L) {
    static const luaL_Reg functions[] = {{"frame", frame},           {"touch", touch}, {"background", background},
                                         {"foreground", foreground}, {"quit", quit},   {"screenshot", screenshot},
                                         {nullptr, nullptr}};
    luaL_register(L, "sim", functions); // sets the global and package.loaded.sim
    for (const char* name : {"insertText", "deleteBackward", "javaText", "javaInt"}) {
        lua_pushstring(L, name);
        lua_pushcclosure(L, notAvailable, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace sim
