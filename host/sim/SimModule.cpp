// The `sim` script module: lets a script drive the game the way a person and the phone would.
#include "SimHost.h"
#include "SimRecord.h"
#include "SimRender.h"
#include "app/AppRuntime.h"
#include "bridge/JavaMessages.h"

#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/lua/LuaSignature.h"
#include "engine/lua/LuaStack.h"
#include "engine/text/IMEDispatcher.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace sim {

namespace {

// A message from the Java side, queued by sim.javaText or sim.javaInt. `position` is the number of
// input events queued before it, so that delivery keeps the call order across both queues.
struct JavaMessage {
    size_t position;
    bool isText;
    int type;
    std::string text;
    int value;
};
std::vector<JavaMessage> g_javaMessages; // GL thread only

// The text messages that answer an outgoing message type at once, set by sim.javaAnswer.
struct JavaAnswer {
    int outgoingType;
    int type;
    std::string text;
};
std::vector<JavaAnswer> g_javaAnswers; // GL thread only, in the order they were given

void answerJava(int outgoingType, const char*) {
    // A copy: the handlers the answers call may change the answers.
    std::vector<JavaAnswer> answers = g_javaAnswers;
    for (const JavaAnswer& answer : answers)
        if (answer.outgoingType == outgoingType)
            VELD::receiveJavaText(answer.type, answer.text);
}

void deliverJavaMessage(const JavaMessage& message) {
    if (message.isText)
        VELD::receiveJavaText(message.type, message.text);
    else
        VELD::receiveJavaInt(message.type, message.value);
}

} // namespace

HostState& host() {
    static HostState state;
    return state;
}

void deliverPendingInput() {
    std::vector<InputEvent> events;
    events.swap(host().pendingInput);
    std::vector<JavaMessage> messages;
    messages.swap(g_javaMessages);
    size_t nextMessage = 0;
    auto deliverMessagesBefore = [&](size_t position) {
        while (nextMessage < messages.size() && messages[nextMessage].position <= position)
            deliverJavaMessage(messages[nextMessage++]);
    };
    HostState& state = host();
    // A come-back queued with the background precedes whatever was queued after it.
    auto comeBackIfDue = [&state] {
        if (state.foregroundFrame && state.frame >= state.foregroundFrame) {
            state.foregroundFrame = 0;
            VELD::onEnterForeground();
        }
    };
    comeBackIfDue();
    engine::GLView* view = engine::GLView::sharedOpenGLView();
    for (size_t i = 0; i < events.size(); ++i) {
        deliverMessagesBefore(i);
        const InputEvent& event = events[i];
        switch (event.kind) {
        case InputEvent::Kind::Background:
            VELD::onEnterBackground();
            if (event.comeBackAfter >= 0) {
                state.foregroundFrame = state.frame + static_cast<unsigned long long>(event.comeBackAfter);
                comeBackIfDue();
            }
            break;
        case InputEvent::Kind::Foreground:
            state.foregroundFrame = 0; // already back
            VELD::onEnterForeground();
            break;
        case InputEvent::Kind::InsertText:
            engine::IMEDispatcher::sharedDispatcher()->dispatchInsertText(event.text.data(), event.text.size());
            break;
        case InputEvent::Kind::DeleteBackward:
            engine::IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
            break;
        case InputEvent::Kind::LoseContext:
            loseContext();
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
    deliverMessagesBefore(events.size());
}

void dropPendingInput() {
    host().pendingInput.clear();
    host().foregroundFrame = 0;
    g_javaMessages.clear();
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
    event.id = engine::lua::clampSigned<int>(luaL_checknumber(L, 2));
    event.x = static_cast<float>(luaL_checknumber(L, 3));
    event.y = static_cast<float>(luaL_checknumber(L, 4));
    host().pendingInput.push_back(event);
    return 0;
}

// sim.background([frames]): the application goes to the background; with frames, it comes back
// by itself after that many frames in the background (its tick handlers do not run there).
int background(lua_State* L) {
    InputEvent event{InputEvent::Kind::Background};
    if (!lua_isnoneornil(L, 1))
        event.comeBackAfter = engine::lua::clampUnsigned<unsigned>(luaL_checknumber(L, 1));
    host().pendingInput.push_back(event);
    return 0;
}

int foreground(lua_State*) {
    host().pendingInput.push_back({InputEvent::Kind::Foreground});
    return 0;
}

// sim.insertText(s): text typed on the soft keyboard, for the attached text field.
int insertText(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    InputEvent event{InputEvent::Kind::InsertText};
    event.text.assign(text, length);
    host().pendingInput.push_back(event);
    return 0;
}

// sim.deleteBackward(): the soft keyboard's delete key.
int deleteBackward(lua_State*) {
    host().pendingInput.push_back({InputEvent::Kind::DeleteBackward});
    return 0;
}

// sim.screenshot(path): the last drawn frame as a PNG; false when nothing is drawn, the name
// does not end in .png or the file cannot be written (logged). A relative path is taken from the directory veld-sim was
// started from, as --screenshot's is, not from the game's "/".
int screenshot(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    bool written = false;
    {
        const std::string path = name[0] == '/' ? std::string(name) : host().startDirectory + "/" + name;
        if (!isPngName(path))
            engine::log("veld-sim: sim.screenshot(\"%s\") not written: screenshots are PNG images; name the file .png",
                        name);
        else
            written = saveLastFrame(path);
    }
    lua_pushboolean(L, written);
    return 1;
}

// sim.loseContext(): the GL context is lost and made again before the next frame.
int queueContextLoss(lua_State*) {
    host().pendingInput.push_back({InputEvent::Kind::LoseContext});
    return 0;
}

int quit(lua_State* L) {
    host().quitRequested = true;
    host().quitStatus = engine::lua::clampSigned<int>(luaL_optnumber(L, 1, 0));
    return 0;
}

// sim.javaText(type, text): an incoming text message, the text taken as already converted.
int javaText(lua_State* L) {
    int type = engine::lua::clampSigned<int>(luaL_checknumber(L, 1));
    size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    g_javaMessages.push_back({host().pendingInput.size(), true, type, std::string(text, length), 0});
    return 0;
}

// sim.javaInt(type, v): an incoming integer message.
int javaInt(lua_State* L) {
    int type = engine::lua::clampSigned<int>(luaL_checknumber(L, 1));
    int value = engine::lua::clampSigned<int>(luaL_checknumber(L, 2));
    g_javaMessages.push_back({host().pendingInput.size(), false, type, std::string(), value});
    return 0;
}

// sim.javaAnswer(outgoingType, type, text): from now on every outgoing message of outgoingType is
// answered at once, inside the send, with this text message (after those given before it);
// sim.javaAnswer(outgoingType) removes the answers of that type.
int javaAnswer(lua_State* L) {
    int outgoingType = engine::lua::clampSigned<int>(luaL_checknumber(L, 1));
    if (lua_isnoneornil(L, 2)) {
        g_javaAnswers.erase(std::remove_if(g_javaAnswers.begin(), g_javaAnswers.end(),
                                           [&](const JavaAnswer& a) { return a.outgoingType == outgoingType; }),
                            g_javaAnswers.end());
        return 0;
    }
    int type = engine::lua::clampSigned<int>(luaL_checknumber(L, 2));
    size_t length = 0;
    const char* text = luaL_checklstring(L, 3, &length);
    g_javaAnswers.push_back({outgoingType, type, std::string(text, length)});
    return 0;
}

// Input: recorded by --record and fed back by --replay (SimRecord.h).
const InputCall kInputCalls[] = {{"touch", touch, "(phase: string, id: number, x: number, y: number)"},
                                 {"background", background, "(frames?: number)"},
                                 {"foreground", foreground, "()"},
                                 {"javaText", javaText, "(type: number, text: string)"},
                                 {"javaInt", javaInt, "(type: number, value: number)"},
                                 {"insertText", insertText, "(text: string)"},
                                 {"deleteBackward", deleteBackward, "()"},
                                 {"loseContext", queueContextLoss, "()"}};

// The module speaks lauxlib's dialect: arguments past those read are ignored.
const engine::lua::FunctionEntry kFunctions[] = {
    {"frame", frame, "() -> number"},
    {"quit", quit, "(status?: number)"},
    {"screenshot", screenshot, "(path: string) -> boolean"},
    {"javaAnswer", javaAnswer, "(outgoingType: number, type: number, text: string); (outgoingType: number)"}};

} // namespace

const InputCall* findInputCall(const std::string& name) {
    for (const InputCall& call : kInputCalls)
        if (name == call.name)
            return &call;
    return nullptr;
}

void registerSimModule(lua_State* L) {
    static const luaL_Reg kNone[] = {{nullptr, nullptr}};
    luaL_register(L, "sim", kNone); // sets the global and package.loaded.sim
    engine::lua::functions(L, kFunctions);
    for (const InputCall& call : kInputCalls) {
        registerInputFunction(L, call);
        lua_getfield(L, -1, call.name);
        engine::lua::setSignature(L, -1, call.signature);
        lua_pop(L, 1);
    }
    // The answers belong to the scripts of one Lua state (a restart by --watch begins without).
    g_javaAnswers.clear();
    VELD::setJavaAnswerer(answerJava);
    lua_pop(L, 1);
}

} // namespace sim
