// The scheduler: intervals, pause, and changes made from inside callbacks.
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::schedule_selector;
using engine::Scheduler;

// Drives a Scheduler with hand-picked time steps and checks, through counters on its targets,
// which callbacks ran and in which update. Target keeps every dt that tick receives, counts the
// calls of other, and lets a test run its own code in the middle of an update through onTick. The
// scheduler retains what it schedules, so tests with targets on the stack call unscheduleAll
// before those targets go out of scope.
struct Target : engine::Object {
    void tick(float dt) {
        calls.push_back(dt);
        if (onTick)
            onTick(this);
    }
    void other(float) { ++otherCalls; }
    std::vector<float> calls;
    int otherCalls = 0;
    std::function<void(Target*)> onTick;
};

TEST(Scheduler, IntervalZeroEveryUpdateOtherwiseAccumulated) {
    Scheduler scheduler;
    Target every, slow;
    scheduler.scheduleSelector(schedule_selector(&Target::tick), &every, 0, false);
    scheduler.scheduleSelector(schedule_selector(&Target::tick), &slow, 0.1f, false);
    // Three steps of 0.04 make 0.12, the first sum past the 0.1 interval, so slow gets one call
    // there and one more by the sixth step. The callback receives the accumulated time, not the
    // last step.
    for (int i = 0; i < 6; ++i)
        scheduler.update(0.04f);
    EXPECT_EQ(every.calls.size(), 6u);
    ASSERT_EQ(slow.calls.size(), 2u); // at 0.12 and 0.24
    EXPECT_NEAR(slow.calls[0], 0.12f, 1e-5);
    scheduler.unscheduleAll();
}

TEST(Scheduler, TargetsAreRetainedWhileScheduled) {
    Scheduler scheduler;
    auto* target = new Target;
    scheduler.scheduleSelector(schedule_selector(&Target::tick), target, 0, false);
    // One reference comes from new and one from the scheduler. Scheduling the same selector again
    // must not add a third, or a single unschedule would leak the target.
    EXPECT_EQ(target->retainCount(), 2u);
    scheduler.scheduleSelector(schedule_selector(&Target::tick), target, 1, false); // only a new interval
    EXPECT_EQ(target->retainCount(), 2u);
    scheduler.unscheduleSelector(schedule_selector(&Target::tick), target);
    EXPECT_EQ(target->retainCount(), 1u);
    target->release();
}

TEST(Scheduler, ChangesFromInsideACallbackAreSafe) {
    Scheduler scheduler;
    Target a, b;
    // a removes itself and schedules b's other callback, which starts on the next update.
    a.onTick = [&](Target* self) {
        scheduler.unscheduleSelector(schedule_selector(&Target::tick), self);
        scheduler.scheduleSelector(schedule_selector(&Target::other), &b, 0, false);
        // This also drops the callback of b scheduled just above, so the next line has to schedule
        // it again.
        scheduler.unscheduleAllForTarget(&b); // and b's tick, later in this update, is not called
        scheduler.scheduleSelector(schedule_selector(&Target::other), &b, 0, false);
    };
    scheduler.scheduleSelector(schedule_selector(&Target::tick), &a, 0, false);
    scheduler.scheduleSelector(schedule_selector(&Target::tick), &b, 0, false);
    // a was scheduled first, so its tick runs before b's and can still cancel it within this same
    // update.
    scheduler.update(0.1f);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls.size(), 0u);
    EXPECT_EQ(b.otherCalls, 0);
    scheduler.update(0.1f);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.otherCalls, 1);
    scheduler.unscheduleAll();
}

TEST(Scheduler, PausedTargetsWait) {
    Scheduler scheduler;
    Target t;
    // The last argument schedules the target already paused; the updates below reach it only
    // between resumeTarget and pauseTarget.
    scheduler.scheduleSelector(schedule_selector(&Target::tick), &t, 0, true);
    scheduler.update(0.1f);
    EXPECT_TRUE(t.calls.empty());
    scheduler.resumeTarget(&t);
    scheduler.update(0.1f);
    EXPECT_EQ(t.calls.size(), 1u);
    scheduler.pauseTarget(&t);
    scheduler.update(0.1f);
    EXPECT_EQ(t.calls.size(), 1u);
    scheduler.unscheduleAll();
}

} // namespace
