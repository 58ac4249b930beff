// The engine's view of a script language: the calls that engine objects make into scripts.
// The engine core knows only this interface; the Lua engine object implements it.
#pragma once

namespace engine {

class Node;
class MenuItem;

class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // A node's enter/exit handler, called with "enter" or "exit".
    virtual int executeNodeEvent(Node* node, int handler, const char* event) = 0;
    // A layer's touch handler with the phase name and the location in GL points; non-zero claims a touch.
    virtual int executeLayerTouchEvent(Node* layer, int handler, const char* phase, float x, float y) = 0;
    // A menu item's tap handler, called with (tag, item).
    virtual int executeMenuItemTap(MenuItem* item, int handler) = 0;
    // A scheduled script function, called with the seconds since its last call.
    virtual int executeSchedule(int handler, float elapsed) = 0;
    // The script function of a CallFunc action, called with the action's node.
    virtual int executeCallFunc(Node* node, int handler) = 0;
    // Gives back a handler reference that its owner (a CallFunc action) no longer needs.
    virtual void releaseScriptHandler(int handler) = 0;
};

// Owns the installed script engine.
class ScriptEngineManager {
public:
    static ScriptEngineManager* sharedManager();
    // Deletes the manager and with it the installed engine.
    static void purgeSharedManager();

    ScriptEngine* getScriptEngine() const { return m_engine; }
    // Takes ownership; a previously installed engine is deleted.
    void setScriptEngine(ScriptEngine* engine);
    // Deletes the installed engine.
    void removeScriptEngine();

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();
    ScriptEngine* m_engine = nullptr;
};

// The installed engine, or nullptr.
inline ScriptEngine* scriptEngine() {
    return ScriptEngineManager::sharedManager()->getScriptEngine();
}

} // namespace engine
