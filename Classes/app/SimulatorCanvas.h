// The root scene. On entering the stage it schedules the per-frame callback and runs
// script/app.lua; scripts change screens by adding layers to it, never by replacing it.
#pragma once

#include "engine/scene/Scene.h"

namespace VELD {

class SimulatorCanvas : public engine::Scene {
public:
    static SimulatorCanvas* create();

    void onEnter() override;
    void onExit() override;
    // Every frame: session events, then the tick handlers that are due.
    void run(float dt);
    // Runs the entry script.
    void onEntry();
};

} // namespace VELD
