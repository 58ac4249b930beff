/*
 * Keeps one manager, created on first use, that owns the installed script engine and deletes it on
 * replacement, removal or purge.
 */
#include "engine/base/ScriptEngine.h"

namespace engine {

namespace {
ScriptEngineManager* g_manager = nullptr;
}

ScriptEngineManager* ScriptEngineManager::sharedManager() {
    if (!g_manager)
        g_manager = new ScriptEngineManager;
    return g_manager;
}

void ScriptEngineManager::purgeSharedManager() {
    delete g_manager;
    g_manager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() {
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngine* engine) {
    // Reinstalling the current engine must do nothing: the removal below would delete the very
    // object being installed.
    if (engine == m_engine)
        return;
    removeScriptEngine();
    m_engine = engine;
}

void ScriptEngineManager::removeScriptEngine() {
    // Cleared first so that nothing the engine's destruction triggers reaches a half-deleted engine.
    ScriptEngine* engine = m_engine;
    m_engine = nullptr;
    delete engine;
}

} // namespace engine
