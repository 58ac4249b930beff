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

bool Action::claimFor(const Action* owner) {
    if (markFor(owner))
        return true;
    releaseFrom(owner);
    return false;
}

bool Action::markFor(const Action* owner) {
    if (m_runOwner == owner)
        return true; // a part met again through another composite of the same run
    if (isInUse())
        return false;
    m_runOwner = owner;
    for (size_t i = 0; i < getPartCount(); ++i)
        if (!getPart(i)->markFor(owner))
            return false;
    return true;
}

void Action::releaseFrom(const Action* owner) {
    if (m_runOwner != owner)
        return;
    m_runOwner = nullptr;
    for (size_t i = 0; i < getPartCount(); ++i)
        getPart(i)->releaseFrom(owner);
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
