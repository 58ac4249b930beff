#include "engine/actions/CompositeActions.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// Whether a composite over one part would nest too deeply or hold too many actions (logged).
bool refusedAsPart(FiniteTimeAction* part, const char* what) {
    if (part->getNestingDepth() + 1 > kMaxActionNesting) {
        log("%s: refused a part nested more than %u deep", what, kMaxActionNesting);
        return true;
    }
    if (part->getTreeSize() + 1 > kMaxActionTreeSize) {
        log("%s: refused parts holding more than %u actions together", what, kMaxActionTreeSize);
        return true;
    }
    return false;
}

// The time into a composite at progress t; past every part's end once t reaches 1, so that
// rounding never leaves the last part unfinished.
double timeAt(float t, float duration) {
    // For a duration of 3 seconds, t = 0.5 gives 1.5, while t = 1 gives infinity rather than 3.
    return t >= 1 ? std::numeric_limits<double>::infinity() : static_cast<double>(t) * duration;
}

} // namespace

// ---- Parts

ActionWithParts::ActionWithParts(const std::vector<FiniteTimeAction*>& parts, float duration, unsigned depth,
                                 unsigned treeSize)
    : FiniteTimeAction(duration), m_parts(parts.begin(), parts.end()) {
    m_nestingDepth = depth;
    m_treeSize = treeSize;
}

template <class T>
T* ActionWithParts::createFromParts(const std::vector<FiniteTimeAction*>& parts, const char* what,
                                    float (*combine)(float, float)) {
    std::vector<FiniteTimeAction*> kept;
    unsigned depth = 1;
    unsigned treeSize = 1; // each part's is at most kMaxActionTreeSize, so the sum stops before it wraps
    float duration = 0;
    for (FiniteTimeAction* part : parts) {
        if (!part)
            continue;
        kept.push_back(part);
        depth = std::max(depth, part->getNestingDepth() + 1);
        treeSize = std::min(treeSize + part->getTreeSize(), kMaxActionTreeSize + 1);
        duration = combine(duration, part->getDuration());
    }
    if (depth > kMaxActionNesting) {
        log("%s: refused parts nested more than %u deep", what, kMaxActionNesting);
        return nullptr;
    }
    if (treeSize > kMaxActionTreeSize) {
        log("%s: refused parts holding more than %u actions together", what, kMaxActionTreeSize);
        return nullptr;
    }
    T* action = new T(kept, duration, depth, treeSize);
    action->autorelease();
    return action;
}

// ---- Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& parts) {
    // The constructor caps the sum at kMaxDuration. Parts that reach beyond the cap still finish,
    // since timeAt() returns infinity at progress 1.
    return createFromParts<Sequence>(parts, "Sequence::create", [](float total, float d) { return total + d; });
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& parts, float duration, unsigned depth, unsigned treeSize)
    : ActionWithParts(parts, duration, depth, treeSize) {}

// No part is started here. update() starts each one when its turn comes, so a part reads the
// node's state as the parts before it left it.
void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_current = 0;
    m_currentRunning = false;
    m_currentStart = 0;
}

// At most one part needs stopping: earlier ones were stopped when they finished and later ones
// have not started.
void Sequence::stop() {
    if (m_currentRunning && m_current < m_parts.size())
        m_parts[m_current]->stop();
    m_currentRunning = false;
    FiniteTimeAction::stop();
}

void Sequence::update(float t) {
    if (!m_target)
        return;
    const unsigned run = getRunGeneration();
    const double now = timeAt(t, m_duration);
    while (m_current < m_parts.size()) {
        FiniteTimeAction* part = m_parts[m_current].get();
        if (!m_currentRunning) {
            part->startWithTarget(m_target);
            m_currentRunning = true;
        }
        double end = m_currentStart + part->getDuration();
        if (now < end) { // so this part has a duration
            part->update(static_cast<float>((now - m_currentStart) / part->getDuration()));
            return;
        }
        part->update(1);
        if (getRunGeneration() != run)
            return; // a callback in the part stopped or restarted this sequence
        if (part->isCatchingUp())
            return;
        part->stop();
        m_currentRunning = false;
        m_currentStart = end;
        ++m_current;
    }
}

// ---- Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& parts) {
    return createFromParts<Spawn>(parts, "Spawn::create", [](float longest, float d) { return std::max(longest, d); });
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& parts, float duration, unsigned depth, unsigned treeSize)
    : ActionWithParts(parts, duration, depth, treeSize), m_finished(m_parts.size(), true) {}

// Unlike in a Sequence, the parts all start before the first update, so they read the node's state
// at the same moment.
void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        m_parts[i]->startWithTarget(target);
        m_finished[i] = false;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (!m_finished[i])
            m_parts[i]->stop();
        m_finished[i] = true;
    }
    FiniteTimeAction::stop();
}

void Spawn::update(float t) {
    if (!m_target)
        return;
    const unsigned run = getRunGeneration();
    const double now = timeAt(t, m_duration);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_finished[i])
            continue;
        FiniteTimeAction* part = m_parts[i].get();
        bool ends = now >= part->getDuration();
        part->update(ends ? 1.0f : static_cast<float>(now / part->getDuration()));
        if (getRunGeneration() != run)
            return;
        if (ends && !part->isCatchingUp()) {
            part->stop();
            m_finished[i] = true;
        }
    }
}

bool Spawn::isCatchingUp() const {
    return std::find(m_finished.begin(), m_finished.end(), false) != m_finished.end();
}

// ---- Repeat

unsigned Repeat::s_repetitionsLeft = Repeat::kMaxRepetitionsPerStep;

Repeat* Repeat::create(FiniteTimeAction* part, unsigned times) {
    if (!part || refusedAsPart(part, "Repeat::create"))
        return nullptr;
    return newAutoreleased<Repeat>(part, times);
}

Repeat::Repeat(FiniteTimeAction* part, unsigned times)
    : FiniteTimeAction(part->getDuration() * static_cast<float>(times)), m_part(part), m_times(times) {
    m_nestingDepth = part->getNestingDepth() + 1;
    m_treeSize = part->getTreeSize() + 1;
}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_completed = 0;
    m_partRunning = false;
}

void Repeat::stop() {
    if (m_partRunning)
        m_part->stop();
    m_partRunning = false;
    FiniteTimeAction::stop();
}

void Repeat::update(float t) {
    if (!m_target)
        return;
    const unsigned run = getRunGeneration();
    const double now = timeAt(t, m_duration);
    const double partDuration = m_part->getDuration();
    while (m_completed < m_times) {
        if (!m_partRunning) {
            m_part->startWithTarget(m_target);
            m_partRunning = true;
        }
        double start = m_completed * partDuration;
        if (now < start + partDuration) {
            m_part->update(static_cast<float>((now - start) / partDuration));
            return;
        }
        if (s_repetitionsLeft == 0)
            return; // the end of this repetition waits for the next step
        m_part->update(1);
        if (getRunGeneration() != run || m_part->isCatchingUp())
            return;
        m_part->stop();
        m_partRunning = false;
        ++m_completed;
        if (s_repetitionsLeft > 0) // a Repeat inside may have taken the last one
            --s_repetitionsLeft;
    }
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* part) {
    if (!part || refusedAsPart(part, "RepeatForever::create"))
        return nullptr;
    return newAutoreleased<RepeatForever>(part);
}

RepeatForever::RepeatForever(FiniteTimeAction* part) : m_part(part) {
    m_nestingDepth = part->getNestingDepth() + 1;
    m_treeSize = part->getTreeSize() + 1;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_part->startWithTarget(target);
}

void RepeatForever::stop() {
    m_part->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!m_target)
        return;
    const unsigned run = getRunGeneration();
    m_part->step(dt);
    // The generation is tested first: after a stop or restart from a callback, the part's state no
    // longer belongs to this step.
    if (getRunGeneration() != run || !m_part->isDone())
        return;
    // For a part of 1 second at 0.9, a step of 0.3 leaves a surplus of 0.2. It must be read before
    // the restart below, which sets the elapsed time to 0.
    double surplus = m_part->getElapsed() - m_part->getDuration();
    m_part->stop();
    m_part->startWithTarget(m_target);
    if (m_part->getDuration() > 0) {
        // A run's first step ignores its seconds, so without this call the surplus would be lost.
        m_part->step(0); // the new run's first step
        if (getRunGeneration() != run)
            return;
        // A surplus longer than the part does not start further runs here; it stays in the part's
        // elapsed time and carries over to the next step.
        m_part->step(static_cast<float>(surplus));
    }
}

} // namespace engine
