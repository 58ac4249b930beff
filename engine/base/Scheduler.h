// Calls member callbacks and script functions every frame or at intervals. Scheduling and
// unscheduling from inside a callback is safe: new entries start on the next update, removed
// ones are not called again.
#pragma once

#include "engine/base/Object.h"

#include <unordered_map>
#include <vector>

namespace engine {

using SEL_SCHEDULE = void (Object::*)(float);

template <class T> SEL_SCHEDULE schedule_selector(void (T::*method)(float)) {
    return static_cast<SEL_SCHEDULE>(method);
}

class Scheduler : public Object {
public:
    Scheduler() = default;
    ~Scheduler() override;

    // Advances every entry by dt seconds and calls the ones that are due.
    void update(float dt);

    // interval 0 calls every frame; a selector already scheduled on the target only gets the new interval.
    // The target is retained while scheduled.
    void scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, Object* target);
    void unscheduleAllForTarget(Object* target);
    void unscheduleAll();
    bool isScheduled(SEL_SCHEDULE selector, Object* target) const;

    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(Object* target) const;

    // Returns an id > 0 for unscheduleScriptEntry.
    unsigned scheduleScriptFunc(int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned id);

private:
    struct Timer {
        Ref<Object> target;
        SEL_SCHEDULE selector;
        float interval;
        float elapsed;
        bool removed;
    };
    struct ScriptEntry {
        unsigned id;
        int handler;
        float interval;
        float elapsed;
        bool paused;
        bool removed;
    };

    static bool isDue(float& elapsed, float interval, float dt);
    void purgeRemoved();

    std::vector<Timer> m_timers;
    std::vector<ScriptEntry> m_scriptEntries;
    std::unordered_map<Object*, bool> m_pausedTargets;
    unsigned m_nextScriptId = 1;
    bool m_updating = false;
};

} // namespace engine
