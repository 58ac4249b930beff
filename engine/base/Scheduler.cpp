#include "engine/base/Scheduler.h"

#include "engine/base/ScriptEngine.h"

#include <algorithm>
#include <utility>

namespace engine {

Scheduler::~Scheduler() {
    unscheduleAll();
}

// With interval 0.5 and updates of 0.2, elapsed grows to 0.2, 0.4 and 0.6, and the third update is
// due. An interval of 0 or less is due on every update and reports just that update's delta.
bool Scheduler::isDue(float& elapsed, float interval, float dt) {
    if (interval <= 0) {
        elapsed = dt;
        return true;
    }
    elapsed += dt;
    return elapsed >= interval;
}

void Scheduler::update(float dt) {
    m_updating = true;
    // Entries appended by callbacks start on the next update; the vectors may grow meanwhile, so index.
    const size_t timerCount = m_timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        if (m_timers[i].removed || isTargetPaused(m_timers[i].target.get()))
            continue;
        if (!isDue(m_timers[i].elapsed, m_timers[i].interval, dt))
            continue;
        float elapsed = m_timers[i].elapsed;
        if (m_timers[i].interval > 0)
            m_timers[i].elapsed = 0;
        Object* target = m_timers[i].target.get();
        (target->*m_timers[i].selector)(elapsed);
    }
    const size_t scriptCount = m_scriptEntries.size();
    for (size_t i = 0; i < scriptCount; ++i) {
        if (m_scriptEntries[i].removed || m_scriptEntries[i].paused)
            continue;
        if (!isDue(m_scriptEntries[i].elapsed, m_scriptEntries[i].interval, dt))
            continue;
        float elapsed = m_scriptEntries[i].elapsed;
        if (m_scriptEntries[i].interval > 0)
            m_scriptEntries[i].elapsed = 0;
        if (ScriptEngine* engine = scriptEngine())
            engine->executeSchedule(m_scriptEntries[i].handler, elapsed);
    }
    m_updating = false;
    purgeRemoved();
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, bool paused) {
    if (!target || !selector)
        return;
    for (Timer& timer : m_timers) {
        if (!timer.removed && timer.target == target && timer.selector == selector) {
            timer.interval = interval;
            return;
        }
    }
    m_timers.push_back({Ref<Object>(target), selector, interval, 0, false});
    if (paused)
        m_pausedTargets[target] = true;
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Object* target) {
    for (Timer& timer : m_timers)
        if (timer.target == target && timer.selector == selector)
            timer.removed = true;
    if (!m_updating)
        purgeRemoved();
}

void Scheduler::unscheduleAllForTarget(Object* target) {
    for (Timer& timer : m_timers)
        if (timer.target == target)
            timer.removed = true;
    // Drops the pause mark as well, so timers scheduled later for this target do not start paused
    // by accident.
    m_pausedTargets.erase(target);
    if (!m_updating)
        purgeRemoved();
}

void Scheduler::unscheduleAll() {
    for (Timer& timer : m_timers)
        timer.removed = true;
    for (ScriptEntry& entry : m_scriptEntries)
        entry.removed = true;
    m_pausedTargets.clear();
    if (!m_updating)
        purgeRemoved();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Object* target) const {
    return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
        return !timer.removed && timer.target == target && timer.selector == selector;
    });
}

void Scheduler::pauseTarget(Object* target) {
    m_pausedTargets[target] = true;
}

void Scheduler::resumeTarget(Object* target) {
    m_pausedTargets.erase(target);
}

bool Scheduler::isTargetPaused(Object* target) const {
    return m_pausedTargets.count(target) != 0;
}

unsigned Scheduler::scheduleScriptFunc(int handler, float interval, bool paused) {
    unsigned id = m_nextScriptId++;
    m_scriptEntries.push_back({id, handler, interval, 0, paused, false});
    return id;
}

void Scheduler::unscheduleScriptEntry(unsigned id) {
    for (ScriptEntry& entry : m_scriptEntries)
        if (entry.id == id)
            entry.removed = true;
    if (!m_updating)
        purgeRemoved();
}

void Scheduler::purgeRemoved() {
    m_scriptEntries.erase(std::remove_if(m_scriptEntries.begin(), m_scriptEntries.end(),
                                         [](const ScriptEntry& entry) { return entry.removed; }),
                          m_scriptEntries.end());
    // Released last, with this vector: a target's destructor may unschedule again.
    std::vector<Ref<Object>> released;
    auto kept = std::stable_partition(m_timers.begin(), m_timers.end(), [](const Timer& t) { return !t.removed; });
    for (auto it = kept; it != m_timers.end(); ++it)
        released.push_back(std::move(it->target));
    m_timers.erase(kept, m_timers.end());
}

} // namespace engine
