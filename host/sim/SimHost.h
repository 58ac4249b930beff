// veld-sim's state shared by its frame loop and its `sim` script module: the frame number, the
// input queued for the next frame, and a requested quit.
#pragma once

#include "engine/input/TouchDispatcher.h"

#include <string>
#include <vector>

struct lua_State;

namespace sim {

struct InputEvent {
    enum class Kind { Touch, Background, Foreground, InsertText, DeleteBackward, LoseContext } kind;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    int id = 0;
    float x = 0; // GL points
    float y = 0;
    std::string text{}; // InsertText
};

struct HostState {
    unsigned frame = 0;
    std::vector<InputEvent> pendingInput;
    bool quitRequested = false;
    int quitStatus = 0;
};

HostState& host();

// Delivers the input queued by scripts, in call order.
void deliverPendingInput();
// Forgets the input queued for the next frame (the game that queued it is being restarted).
void dropPendingInput();

// Registers the `sim` table (global and package.loaded).
void registerSimModule(lua_State* L);

// An input call of the `sim` module (sim.touch and the like): what --record writes and --replay
// makes again (SimRecord.h).
struct InputCall {
    const char* name;
    int (*function)(lua_State*);
    // What it takes, one letter per argument: 's' a string, 'n' a number. It ignores any more.
    const char* arguments;
    // Its signature for scripts (engine/lua/LuaSignature.h).
    const char* signature;
};
// The input call of that name, or nullptr.
const InputCall* findInputCall(const std::string& name);

} // namespace sim
