// Actions made of other actions: one after another, all at once, a number of times, for ever.
// Parts are held by the composite and are fixed at creation, so composites cannot form cycles;
// creation refuses (logs, returns nullptr) nesting deeper than kMaxActionNesting, and a tree of
// more than kMaxActionTreeSize actions (a part shared at every level doubles the tree at each, and
// a frame of instant ones would never end). A part may be in use when its composite is made (a
// new play made before the old one stops); a node refuses to run a composite while one of its
// parts is in use.
#pragma once

#include "engine/actions/Action.h"

#include <initializer_list>
#include <vector>

namespace engine {

constexpr unsigned kMaxActionNesting = 200;
constexpr unsigned kMaxActionTreeSize = 100000;

// What Sequence and Spawn share: a list of parts.
class ActionWithParts : public FiniteTimeAction {
protected:
    ActionWithParts(const std::vector<FiniteTimeAction*>& parts, float duration, unsigned depth, unsigned treeSize);

    // A new T over the parts without nulls, its duration folded from theirs by `combine`;
    // nullptr (logged) when they nest too deeply or hold too many actions.
    template <class T>
    static T* createFromParts(const std::vector<FiniteTimeAction*>& parts, const char* what,
                              float (*combine)(float, float));

    size_t getPartCount() const override { return m_parts.size(); }
    Action* getPart(size_t index) const override { return m_parts[index].get(); }

    std::vector<Ref<FiniteTimeAction>> m_parts;
};

// Runs its parts one after another; each part starts when the one before it has finished, and
// every part finishes (instant ones included) even when a long step passes over it.
class Sequence : public ActionWithParts {
public:
    // Null parts are skipped.
    static Sequence* create(const std::vector<FiniteTimeAction*>& parts);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> parts) {
        return create(std::vector<FiniteTimeAction*>(parts));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isCatchingUp() const override { return m_current < m_parts.size(); }

private:
    friend class ActionWithParts;
    Sequence(const std::vector<FiniteTimeAction*>& parts, float duration, unsigned depth, unsigned treeSize);

    size_t m_current = 0;
    bool m_currentRunning = false;
    double m_currentStart = 0;
};

// Runs its parts together; it lasts as long as the longest, and each part finishes at its own end.
class Spawn : public ActionWithParts {
public:
    // Null parts are skipped.
    static Spawn* create(const std::vector<FiniteTimeAction*>& parts);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> parts) {
        return create(std::vector<FiniteTimeAction*>(parts));
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isCatchingUp() const override;

private:
    friend class ActionWithParts;
    Spawn(const std::vector<FiniteTimeAction*>& parts, float duration, unsigned depth, unsigned treeSize);

    std::vector<bool> m_finished;
};

// Runs its part `times` times in a row (0 times: it does nothing and is done at once).
class Repeat : public FiniteTimeAction {
public:
    // The repetitions one step of an action a node runs may complete, over all the Repeats in it;
    // those left follow in the next steps (the Repeat catches up), so that repetitions of no length
    // cannot stall a frame. The action manager gives each step this budget (beginStep).
    static constexpr unsigned kMaxRepetitionsPerStep = 10000;
    static void beginStep() { s_repetitionsLeft = kMaxRepetitionsPerStep; }

    static Repeat* create(FiniteTimeAction* part, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isCatchingUp() const override { return m_completed < m_times; }

protected:
    size_t getPartCount() const override { return 1; }
    Action* getPart(size_t) const override { return m_part.get(); }

private:
    template <class T, class... Args> friend T* newAutoreleased(Args&&... args);
    Repeat(FiniteTimeAction* part, unsigned times);

    static unsigned s_repetitionsLeft; // GL thread only

    const Ref<FiniteTimeAction> m_part;
    unsigned m_times;
    unsigned m_completed = 0;
    bool m_partRunning = false;
};

// Runs its part again each time it finishes, until stopped. The time a step goes past the end of
// a run counts for the next run, so the timeline does not drift; a part of duration 0 runs once a step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* part);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }

protected:
    size_t getPartCount() const override { return 1; }
    Action* getPart(size_t) const override { return m_part.get(); }

private:
    template <class T, class... Args> friend T* newAutoreleased(Args&&... args);
    explicit RepeatForever(FiniteTimeAction* part);

    const Ref<FiniteTimeAction> m_part;
};

} // namespace engine
