// The base of every action: something a node runs over time through the action manager. An
// action runs on one node at a time; startWithTarget begins a run, step advances it by the
// frame's seconds, stop ends it. Finite-time actions map their elapsed time to a progress
// 0..1 and apply it in update(); instant actions are finite-time actions of duration 0.
#pragma once

#include "engine/base/Object.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace engine {

class Node;

class Action : public Object {
public:
    static constexpr int kInvalidTag = -1;

    // Begins a run on the node (the action manager does this when a node runs the action).
    virtual void startWithTarget(Node* target);
    // Ends the run; the action forgets its node. Never calls into scripts.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances the run by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t (0 at the start, 1 at the end); composite actions drive their parts this way.
    virtual void update(float t) = 0;

    // The node of the current run, or nullptr when the action is not running.
    Node* getTarget() const { return m_target; }
    bool isRunning() const { return m_target != nullptr; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Changes whenever a run begins or ends. A composite action compares it before and after
    // calling into a part: a callback in that part may have stopped or restarted the whole action.
    unsigned getRunGeneration() const { return m_runGeneration; }
    // 0 for an action without parts, else one more than its deepest part.
    unsigned getNestingDepth() const { return m_nestingDepth; }
    // The actions a run of this one goes through: itself and its parts', a part counted at every
    // place it has (Sequence(s, s) holds s twice), repetitions not counted.
    unsigned getTreeSize() const { return m_treeSize; }

    // The action a node runs that this one takes part in (itself, or a composite holding it), from
    // the start of that run to its end, also while the action waits for its turn in a composite;
    // nullptr when it takes part in none. Such an action is in use: a node refuses to run it or a
    // composite holding it, so that one action never runs in two places at once.
    const Action* getRunOwner() const { return m_runOwner; }
    bool isInUse() const { return m_target || m_runOwner; }
    // Marks this action and all its parts as taking part in the run of `owner`; false, with
    // nothing marked, when one of them is in use already. The action manager does this when a
    // node runs the action, and releaseFrom when the run ends.
    bool claimFor(const Action* owner);
    void releaseFrom(const Action* owner);

protected:
    // The parts of a composite action.
    virtual size_t getPartCount() const { return 0; }
    virtual Action* getPart(size_t) const { return nullptr; }

    Node* m_target = nullptr;
    unsigned m_nestingDepth = 0;
    unsigned m_treeSize = 1;

private:
    bool markFor(const Action* owner);

    int m_tag = kInvalidTag;
    unsigned m_runGeneration = 0;
    const Action* m_runOwner = nullptr;
};

// An action with a duration in seconds; negative and NaN durations count as 0, and durations
// above kMaxDuration (infinity too) as kMaxDuration, so that no timing sum meets an infinity.
class FiniteTimeAction : public Action {
public:
    static constexpr float kMaxDuration = 1e9f; // about 31 years

    explicit FiniteTimeAction(float duration);

    float getDuration() const { return m_duration; }
    // Seconds since the first step of the current run.
    double getElapsed() const { return m_elapsed; }

    void startWithTarget(Node* target) override;
    // The first step of a run only marks its start (progress 0, or 1 for a zero duration); later
    // steps add their seconds, so the progress reaches 1 after `duration` seconds of steps.
    void step(float dt) override;
    bool isDone() const override { return m_elapsed >= m_duration && !isCatchingUp(); }
    // True after update(1) while the action still owes work of its end to later steps: a Repeat
    // that has used up the repetitions of this step, or a composite waiting for such a part.
    // Composites do not end a part that is catching up.
    virtual bool isCatchingUp() const { return false; }

protected:
    static float sanitizedDuration(float seconds) { return seconds > 0 ? std::min(seconds, kMaxDuration) : 0; }

    float m_duration;

private:
    double m_elapsed = 0;
    bool m_firstStep = true;
};

// A new T handed to the autorelease pool (actions have no failing initialisation).
template <class T, class... Args> T* newAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

// The value t of the way from a to b; exactly b once t reaches 1.
inline float interpolate(float a, float b, float t) {
    return t >= 1 ? b : a + (b - a) * t;
}

} // namespace engine
