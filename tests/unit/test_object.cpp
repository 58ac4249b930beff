// Reference counts held by engine::Ref: who retains, who releases, and when the old object goes.
#include "engine/base/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using engine::Object;
using engine::Ref;

// Runs `onDestroy` from its destructor, so a test can look at the world as the object dies.
struct Probe : Object {
    std::function<void()> onDestroy;
    Ref<Probe> held; // what the probe keeps alive, for chains of ownership
    ~Probe() override {
        if (onDestroy)
            onDestroy();
    }
};

struct Derived : Probe {};

TEST(Ref, CopiesRetainMovesStealAndTheLastReleaseDestroys) {
    bool destroyed = false;
    Probe* probe = new Probe;
    probe->onDestroy = [&] { destroyed = true; };
    {
        Ref<Probe> first(probe); // the creator's reference plus ours
        EXPECT_EQ(probe->retainCount(), 2u);
        probe->release();
        Ref<Probe> copy = first;
        EXPECT_EQ(probe->retainCount(), 2u);
        Ref<Probe> moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.get(), probe);
        EXPECT_EQ(probe->retainCount(), 2u);
        Ref<Object> upcast = std::move(moved); // to a base, stealing too
        EXPECT_FALSE(moved);
        EXPECT_EQ(probe->retainCount(), 2u);
        copy.reset();
        EXPECT_EQ(probe->retainCount(), 1u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(Ref, AdoptTakesOverTheCountItIsGiven) {
    bool destroyed = false;
    {
        Ref<Probe> probe = Ref<Probe>::adopt(new Probe);
        probe->onDestroy = [&] { destroyed = true; };
        EXPECT_EQ(probe->retainCount(), 1u);
        EXPECT_FALSE(Ref<Probe>::adopt(nullptr));
    }
    EXPECT_TRUE(destroyed);
}

TEST(Ref, SelfAssignmentAndSwapKeepTheOnlyReference) {
    Ref<Probe> probe = Ref<Probe>::adopt(new Probe);
    Probe* raw = probe.get();
    bool destroyed = false;
    probe->onDestroy = [&] { destroyed = true; };
    Ref<Probe>& alias = probe;
    probe = alias;
    probe.reset(raw);
    probe = std::move(alias);
    swap(probe, alias);
    ASSERT_FALSE(destroyed);
    EXPECT_EQ(probe.get(), raw);
    EXPECT_EQ(raw->retainCount(), 1u);
}

// The replacing forms, each given an object only the old one keeps alive: it must be retained before
// the old one goes, and when the old one dies the holder already shows the new one.
TEST(Ref, ReplacingRetainsTheNewOneFirstAndReleasesTheOldOneAfterwards) {
    using Replace = std::function<void(Ref<Probe>&, Probe*)>;
    const Replace replacements[] = {
        [](Ref<Probe>& holder, Probe* next) { holder.reset(next); },
        [](Ref<Probe>& holder, Probe* next) { holder = Ref<Probe>(next); },
        [](Ref<Probe>& holder, Probe* next) {
            Ref<Probe> copy(next);
            holder = copy;
        },
    };
    for (const Replace& replace : replacements) {
        Ref<Probe> holder = Ref<Probe>::adopt(new Probe);
        Probe* child = new Probe;
        holder->held = Ref<Probe>::adopt(child);
        bool childDestroyed = false;
        child->onDestroy = [&] { childDestroyed = true; };
        Probe* seenAtDeath = nullptr;
        holder->onDestroy = [&] { seenAtDeath = holder.get(); };
        replace(holder, child);
        EXPECT_FALSE(childDestroyed);
        EXPECT_EQ(seenAtDeath, child);
        EXPECT_EQ(holder.get(), child);
        EXPECT_EQ(child->retainCount(), 1u);
        child->onDestroy = nullptr;
    }
}

TEST(Ref, AContainerOfRefsKeepsOneReferenceEachAsItGrows) {
    std::vector<Ref<Probe>> probes;
    for (int i = 0; i < 100; ++i)
        probes.push_back(Ref<Probe>::adopt(new Probe)); // reallocation moves, never copies
    for (const Ref<Probe>& probe : probes)
        EXPECT_EQ(probe->retainCount(), 1u);
    Probe* first = probes.front().get();
    EXPECT_EQ(probes.front(), first);
    EXPECT_NE(probes.back(), first);
    EXPECT_TRUE(probes.front() != nullptr);
}

TEST(Ref, AutoreleaseHandsTheReferenceToThePool) {
    engine::PoolManager* pools = engine::PoolManager::sharedPoolManager();
    pools->push();
    bool destroyed = false;
    Ref<Derived> derived = Ref<Derived>::adopt(new Derived);
    derived->onDestroy = [&] { destroyed = true; };
    Derived* raw = derived.get();
    EXPECT_EQ(derived.autorelease(), raw);
    EXPECT_FALSE(derived);
    EXPECT_EQ(raw->retainCount(), 1u);
    EXPECT_EQ(pools->current()->size(), 1u);
    EXPECT_FALSE(destroyed);
    pools->pop();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Ref<Derived>().autorelease(), nullptr);
}

} // namespace
