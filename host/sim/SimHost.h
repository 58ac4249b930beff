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
    std::string text{};           // InsertText
    long long comeBackAfter = -1; // Background: frames in the background before the foreground; -1: none
};

struct HostState {
    unsigned frame = 0;
    std::vector<InputEvent> pendingInput;
    // The frame at whose start a game sent to the background by sim.background(n) comes back; 0: none.
    unsigned long long foregroundFrame = 0;
    bool quitRequested = false;
    int quitStatus = 0;
    // The directory veld-sim was started from, where relative names of the host's own files go
    // (the game runs in "/").
    std::string startDirectory;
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
    // Its signature for scripts (engine/lua/LuaSignature.h), which is also what a record of it
    // must hold: strings and numbers, the optional ones last. It ignores any more.
    const char* signature;
};
// The input call of that name, or nullptr.
const InputCall* findInputCall(const std::string& name);

} // namespace sim
