// What scripts need of the director, plus the runtime's tick handlers (script functions called
// from the frame loop at a minimum interval in milliseconds) and the activation handlers that
// the shell calls when the application comes back from the background or goes there.
#pragma once

#include "engine/base/Types.h"

#include <vector>

namespace engine {
class Director;
class Scene;
} // namespace engine

namespace VELD {

// One registered tick handler.
struct strucHandle {
    int lastTick = 0;      // the millisecond tick of the last call; 0 when new
    unsigned interval = 0; // minimum milliseconds between two calls
    int handler = 0;
    bool removed = false; // set by unregisterTickHandle; a later tick pass deletes the handle
};

// How tick and activation handlers are called; the script binding installs it at registration.
// Called for a handler that is not 0; a null member calls nothing.
struct DirectorExtEvents {
    // handler(), its result ignored
    void (*handlerDue)(int handler);
};

class DirectorExt {
public:
    // Replaces the installed events (all null until then).
    static void setEvents(const DirectorExtEvents& events) { m_events = events; }

    static engine::Scene* getMainScene();
    static void getWinSize(engine::Size& out);
    static void getScreenSize(engine::Size& out);
    static bool isPad() { return false; }
    static float getScaleFactor();
    static void setScaleFactor(float factor);
    static engine::Director* getDirector();

    // An existing handle for the handler only gets the new interval; otherwise one is appended.
    static void registerTickHandle(int handler, unsigned intervalMs);
    // Marks the first handle of the handler; the next tick passes delete marked handles, one each.
    static void unregisterTickHandle(int handler);
    // One pass: call every due handle (including ones appended meanwhile), then delete the first marked one.
    static void tickHandle();
    // Deletes every handle. Inside a tick pass the deletion waits for the end of the pass, and the
    // handles it deletes are not called again.
    static void releaseRes();

    static void registerOnActive(int handler) { _on_active_handler = handler; }
    static void registerUnActive(int handler) { _un_active_handler = handler; }
    static void onActive();
    static void unActive();

    // The handles in registration order (for inspection).
    static const std::vector<strucHandle*>& handles() { return m_scriptHandle; }

private:
    static void callHandler(int handler);

    static std::vector<strucHandle*> m_scriptHandle; // owned, in registration order
    static std::vector<strucHandle*> m_released;     // taken out by releaseRes during a pass
    static bool m_inTickPass;
    static bool m_listReleased;
    static int _on_active_handler;
    static int _un_active_handler;
    static DirectorExtEvents m_events;
};

} // namespace VELD
