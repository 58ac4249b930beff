// Named notifications from any GL-thread code to observers. Observers added or removed while a
// notification is being posted take effect for the next one.
#pragma once

#include "engine/base/Object.h"

#include <string>
#include <vector>

namespace engine {

using SEL_CallFuncO = void (Object::*)(Object*);

template <class T> SEL_CallFuncO callfuncO_selector(void (T::*method)(Object*)) {
    return static_cast<SEL_CallFuncO>(method);
}

class NotificationCenter {
public:
    static NotificationCenter* sharedNotificationCenter();

    // sender, when not null, limits the observer to notifications posted with that object.
    void addObserver(Object* target, SEL_CallFuncO selector, const std::string& name, Object* sender);
    void removeObserver(Object* target, const std::string& name);
    void removeAllObservers(Object* target);
    void postNotification(const std::string& name, Object* object = nullptr);
    size_t observerCount() const { return m_observers.size(); }

private:
    struct Observer {
        Object* target;
        SEL_CallFuncO selector;
        std::string name;
        Object* sender;
        unsigned id;
    };
    std::vector<Observer> m_observers;
    unsigned m_nextId = 1;
};

} // namespace engine
