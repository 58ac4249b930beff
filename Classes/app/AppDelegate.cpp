/*
 * Launch sets up the director first, then the runtime, then runs the first scene. The background
 * and foreground callbacks mirror each other over animation, sound and DirectorExt, and
 * destruction releases the runtime before the game data it was started with.
 */
#include "app/AppDelegate.h"

#include "app/AppRuntime.h"
#include "app/SimulatorCanvas.h"
#include "bridge/GameData.h"
#include "script/DirectorExt.h"

#include "engine/base/Director.h"
#include "engine/services/SoundEngine.h"

#include <chrono>
#include <thread>

namespace VELD {

namespace {
constexpr double kAnimationInterval = 1.0 / 24;
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::sharedDirector();
    director->setOpenGLView(engine::GLView::sharedOpenGLView());
    director->enableRetinaDisplay(true);
    director->setAnimationInterval(kAnimationInterval);
    gameData = new GameData;

    double pause = getStartupPauseSeconds();
    // Blocks this thread before the runtime starts; zero or a negative value skips the pause.
    if (pause > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));

    // Must precede the scene, whose entry script needs the Lua engine started here.
    appInit();
    director->runWithScene(SimulatorCanvas::create());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::sharedDirector()->stopAnimation();
    engine::SoundEngine::sharedEngine()->pauseAllEffects();
    engine::SoundEngine::sharedEngine()->pauseBackgroundMusic();
    DirectorExt::unActive();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::sharedDirector()->startAnimation();
    engine::SoundEngine::sharedEngine()->resumeAllEffects();
    engine::SoundEngine::sharedEngine()->resumeBackgroundMusic();
    DirectorExt::onActive();
}

AppDelegate::~AppDelegate() {
    engine::SoundEngine::end();
    appRelease();
    // Deleted only after appRelease, so gameData still exists while the runtime shuts down.
    delete gameData;
    gameData = nullptr;
}

} // namespace VELD
