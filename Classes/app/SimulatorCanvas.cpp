/*
 * Drives the game from one scene: entering it schedules run for every frame and then loads the
 * entry script, and leaving it unschedules run. Each run dispatches the network sessions first and
 * then calls the tick handlers.
 */
#include "app/SimulatorCanvas.h"

#include "files/FileHelpers.h"
#include "net/GSession.h"
#include "script/DirectorExt.h"
#include "script/Wren_luax.h"

#include "engine/base/Director.h"
#include "engine/base/Trace.h"

#include <string>

namespace VELD {

namespace {
constexpr const char* kEntryScript = "script/app.lua";
} // namespace

SimulatorCanvas* SimulatorCanvas::create() {
    return engine::createAutoreleased<SimulatorCanvas>();
}

void SimulatorCanvas::onEnter() {
    engine::Scene::onEnter();
    engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
        engine::schedule_selector(&SimulatorCanvas::run), this, 0, false);
    onEntry();
}

void SimulatorCanvas::onExit() {
    engine::Scene::onExit();
    engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
        engine::schedule_selector(&SimulatorCanvas::run), this);
}

void SimulatorCanvas::run(float) {
    {
        // The inner scope ends this span before the next one begins, so the two are timed apart.
        engine::trace::Span span(engine::trace::kSessionDispatch);
        GSessionManager::Run();
    }
    engine::trace::Span span(engine::trace::kTickHandlers);
    DirectorExt::tickHandle();
}

void SimulatorCanvas::onEntry() {
    // Joined without a separator, so the path from getCurrentPath has to end in one.
    std::string path = getCurrentPath() + kEntryScript;
    Wren_luax::sharedInst()->Wren_luax_load_file(path.c_str());
}

} // namespace VELD
