// Routes touches to delegates. Targeted delegates see one touch at a time, in priority order
// (lower first): the one that claims a touch in touchBegan gets its moves, end or cancel, and a
// swallowing claimer hides it from the delegates after it. Standard delegates then get the
// touches nobody swallowed, as sets. Delegates added or removed during a dispatch take effect
// when it ends; a removed one is not called again.
#pragma once

#include "engine/input/Touch.h"

#include <set>
#include <vector>

namespace engine {

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // Targeted delegates.
    virtual bool touchBegan(Touch*, Event*) { return false; }
    virtual void touchMoved(Touch*, Event*) {}
    virtual void touchEnded(Touch*, Event*) {}
    virtual void touchCancelled(Touch*, Event*) {}
    // Standard delegates.
    virtual void touchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void touchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void touchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void touchesCancelled(const std::vector<Touch*>&, Event*) {}
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
public:
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    void touches(TouchPhase phase, const std::vector<Touch*>& touches, Event* event);

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool targeted;
        bool swallows;
        bool removed;
        unsigned order;
        std::set<Touch*> claimed;
    };
    Handler* find(TouchDelegate* delegate);
    void add(const Handler& handler);
    void applyPending();

    std::vector<Handler> m_handlers; // sorted by priority, then order of addition
    std::vector<Handler> m_pendingAdds;
    bool m_dispatching = false;
    bool m_dispatchEvents = true;
    unsigned m_nextOrder = 0;
};

} // namespace engine
