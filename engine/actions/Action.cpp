#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    m_target = target;
    ++m_runGeneration;
}

void Action::stop() {
    m_target = nullptr;
    ++m_runGeneration;
}

FiniteTimeAction::FiniteTimeAction(float duration) : m_duration(sanitizedDuration(duration)) {}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
    m_firstStep = true;
}

void FiniteTimeAction::step(float dt) {
    if (m_firstStep)
        m_firstStep = false;
    else if (dt > 0)
        m_elapsed += dt;
    // In double: many frame steps add up to exactly the sum of their seconds.
    double progress = m_duration > 0 ? std::min(1.0, m_elapsed / m_duration) : 1.0;
    update(static_cast<float>(progress));
}

} // namespace engine
