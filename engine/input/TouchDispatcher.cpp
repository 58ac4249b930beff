/*
 * Keeps one priority-sorted handler list and runs each batch of touches over it twice: first touch
 * by touch for targeted handlers, then once for standard handlers with what is left. Claims made
 * in the began phase are stored per handler and decide who gets the later phases. While a batch
 * runs, the list keeps its size, because callbacks may add or remove delegates: removals only set
 * a flag and additions wait in a second list. Both are applied after the last callback.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

namespace engine {

TouchDispatcher::Handler* TouchDispatcher::find(TouchDelegate* delegate) {
    for (Handler& handler : m_handlers)
        if (handler.delegate == delegate && !handler.removed)
            return &handler;
    return nullptr;
}

// Inserts after handlers of equal priority, so ties keep their order of addition: with priorities
// 0, 0, 5, a new 0 lands at index 2.
void TouchDispatcher::add(const Handler& handler) {
    auto position = std::upper_bound(m_handlers.begin(), m_handlers.end(), handler,
                                     [](const Handler& a, const Handler& b) { return a.priority < b.priority; });
    m_handlers.insert(position, handler);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate)
        return;
    // Registering again replaces the old entry, so a delegate has one live handler; the new one
    // starts without claims, even on touches in progress.
    removeDelegate(delegate);
    Handler handler{delegate, priority, true, swallowsTouches, false, m_nextOrder++, {}};
    if (m_dispatching)
        m_pendingAdds.push_back(handler);
    else
        add(handler);
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (!delegate)
        return;
    removeDelegate(delegate);
    Handler handler{delegate, priority, false, false, false, m_nextOrder++, {}};
    if (m_dispatching)
        m_pendingAdds.push_back(handler);
    else
        add(handler);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    m_pendingAdds.erase(std::remove_if(m_pendingAdds.begin(), m_pendingAdds.end(),
                                       [&](const Handler& h) { return h.delegate == delegate; }),
                        m_pendingAdds.end());
    if (m_dispatching) {
        // Erasing here would invalidate the references that the loops in touches() hold.
        for (Handler& handler : m_handlers)
            if (handler.delegate == delegate)
                handler.removed = true;
        return;
    }
    m_handlers.erase(
        std::remove_if(m_handlers.begin(), m_handlers.end(), [&](const Handler& h) { return h.delegate == delegate; }),
        m_handlers.end());
}

void TouchDispatcher::removeAllDelegates() {
    m_pendingAdds.clear();
    if (m_dispatching) {
        for (Handler& handler : m_handlers)
            handler.removed = true;
        return;
    }
    m_handlers.clear();
}

void TouchDispatcher::applyPending() {
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(), [](const Handler& h) { return h.removed; }),
                     m_handlers.end());
    // Flagged entries are gone by now, so a delegate removed and added again in one dispatch keeps
    // just its new entry.
    std::vector<Handler> adds;
    adds.swap(m_pendingAdds);
    for (const Handler& handler : adds)
        add(handler);
}

void TouchDispatcher::touches(TouchPhase phase, const std::vector<Touch*>& touches, Event* event) {
    if (!m_dispatchEvents || touches.empty())
        return;
    m_dispatching = true;
    // Swallowed touches leave this copy, while the loop walks the caller's unchanged list.
    std::vector<Touch*> unswallowed = touches;

    for (Touch* touch : touches) {
        for (Handler& handler : m_handlers) {
            if (!handler.targeted || handler.removed)
                continue;
            bool claimed = false;
            if (phase == TouchPhase::Began) {
                claimed = handler.delegate->touchBegan(touch, event);
                // The callback may have removed its own delegate; the claim is then not recorded,
                // but a swallowing handler still hides this touch below.
                if (claimed && !handler.removed)
                    handler.claimed.insert(touch);
            } else if (handler.claimed.count(touch)) {
                // A claimer that swallows also hides the later phases; one that does not lets
                // further targeted handlers claim the same touch.
                claimed = true;
                if (phase == TouchPhase::Moved) {
                    handler.delegate->touchMoved(touch, event);
                } else {
                    // End and cancel both finish the claim, so the set does not keep the pointer
                    // of a finished touch.
                    handler.claimed.erase(touch);
                    if (phase == TouchPhase::Ended)
                        handler.delegate->touchEnded(touch, event);
                    else
                        handler.delegate->touchCancelled(touch, event);
                }
            }
            if (claimed && handler.swallows) {
                unswallowed.erase(std::remove(unswallowed.begin(), unswallowed.end(), touch), unswallowed.end());
                break;
            }
        }
    }

    // Standard delegates never receive an empty set.
    if (!unswallowed.empty()) {
        for (Handler& handler : m_handlers) {
            if (handler.targeted || handler.removed)
                continue;
            switch (phase) {
            case TouchPhase::Began:
                handler.delegate->touchesBegan(unswallowed, event);
                break;
            case TouchPhase::Moved:
                handler.delegate->touchesMoved(unswallowed, event);
                break;
            case TouchPhase::Ended:
                handler.delegate->touchesEnded(unswallowed, event);
                break;
            case TouchPhase::Cancelled:
                handler.delegate->touchesCancelled(unswallowed, event);
                break;
            }
        }
    }

    m_dispatching = false;
    applyPending();
}

} // namespace engine
