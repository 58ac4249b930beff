// Actions of duration 0: they do their work in their first step (or when a composite reaches them).
#pragma once

#include "engine/actions/Action.h"

#include <functional>

namespace engine {

// Calls a native function or a script function with the node.
class CallFunc : public FiniteTimeAction {
public:
    using Function = std::function<void(Node*)>;

    static CallFunc* create(Function function);
    // The handler is a script function reference the action takes over: it is given back to the
    // script engine when the action is destroyed.
    static CallFunc* createWithScriptHandler(int handler);
    ~CallFunc() override;

    void update(float t) override;
    int getScriptHandler() const { return m_scriptHandler; }

private:
    template <class T, class... Args> friend T* newAutoreleased(Args&&... args);
    CallFunc(Function function, int handler)
        : FiniteTimeAction(0), m_function(std::move(function)), m_scriptHandler(handler) {}

    Function m_function;
    int m_scriptHandler;
};

// Takes the node off its parent (with cleanup by default, which also stops the node's actions).
class RemoveSelf : public FiniteTimeAction {
public:
    static RemoveSelf* create(bool cleanup = true);
    explicit RemoveSelf(bool cleanup) : FiniteTimeAction(0), m_cleanup(cleanup) {}

    void update(float t) override;

private:
    bool m_cleanup;
};

} // namespace engine
