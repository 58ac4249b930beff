// The application object: its launch callback starts the runtime, its background and
// foreground callbacks pause and resume the game, and its destruction shuts everything down.
#pragma once

#include "engine/base/Application.h"

namespace VELD {

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace VELD
