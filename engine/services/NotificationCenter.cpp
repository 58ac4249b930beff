/*
 * Keeps one list of observers in the order they were added and calls the matching ones, in that
 * order, when a name is posted. Targets and senders are held as plain pointers without a retain,
 * so a target must be removed before it is destroyed.
 */
#include "engine/services/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::sharedNotificationCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return center;
}

void NotificationCenter::addObserver(Object* target, SEL_CallFuncO selector, const std::string& name, Object* sender) {
    if (!target || !selector)
        return;
    // Selector and sender are not compared: a second registration of the same target and name is
    // dropped even if those differ.
    for (const Observer& o : m_observers)
        if (o.target == target && o.name == name)
            return;
    m_observers.push_back({target, selector, name, sender, m_nextId++});
}

void NotificationCenter::removeObserver(Object* target, const std::string& name) {
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [&](const Observer& o) { return o.target == target && o.name == name; }),
                      m_observers.end());
}

void NotificationCenter::removeAllObservers(Object* target) {
    m_observers.erase(
        std::remove_if(m_observers.begin(), m_observers.end(), [&](const Observer& o) { return o.target == target; }),
        m_observers.end());
}

void NotificationCenter::postNotification(const std::string& name, Object* object) {
    // Callbacks may change m_observers, which would invalidate iterators into it, so the loop
    // walks a copy.
    std::vector<Observer> snapshot = m_observers;
    for (const Observer& o : snapshot) {
        if (o.name != name || (o.sender && o.sender != object))
            continue;
        // Skip an observer that an earlier one removed during this post.
        bool stillThere = std::any_of(m_observers.begin(), m_observers.end(),
                                      [&](const Observer& current) { return current.id == o.id; });
        // Comparing ids keeps an observer that was removed and added again during this post from
        // being called through its old entry.
        if (stillThere)
            (o.target->*o.selector)(object);
    }
}

} // namespace engine
