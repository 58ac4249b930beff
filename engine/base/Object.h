// Reference-counted base of every engine object, and the autorelease pools drained each frame.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Told of every object's destruction, so that a script host can forget its handle on it and a
    // renderer the GL objects it made for it. Called after the subclasses' destructors ran.
    using DestructionObserver = void (*)(Object*);
    static constexpr size_t kMaxDestructionObservers = 4;
    // False when kMaxDestructionObservers are installed already; adding one twice keeps one.
    static bool addDestructionObserver(DestructionObserver observer);
    static void removeDestructionObserver(DestructionObserver observer);

    void retain() { ++m_refCount; }
    // Deletes the object when the last reference goes.
    void release();
    // Hands one reference to the current autorelease pool, which releases it when drained.
    Object* autorelease();
    unsigned retainCount() const { return m_refCount; }

private:
    static DestructionObserver s_destructionObservers[kMaxDestructionObservers]; // GL thread
    unsigned m_refCount = 1;
};

// Holds a reference for its scope: a walk or a script handler called on an object's behalf may drop
// every other reference to it, and the object must outlive the walk.
class Retained {
public:
    explicit Retained(Object* object) : m_object(object) {
        if (m_object)
            m_object->retain();
    }
    ~Retained() {
        if (m_object)
            m_object->release();
    }
    Retained(const Retained&) = delete;
    Retained& operator=(const Retained&) = delete;

private:
    Object* m_object;
};

class AutoreleasePool {
public:
    AutoreleasePool() = default;
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    ~AutoreleasePool() { clear(); }

    void add(Object* object) { m_objects.push_back(object); }
    // Releases every object once; objects autoreleased while clearing wait for the next clear.
    void clear();
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Object*> m_objects;
};

// The stack of autorelease pools; the bottom pool always exists.
class PoolManager {
public:
    static PoolManager* sharedPoolManager();

    void push();
    // Drains and removes the top pool; the bottom pool is only drained.
    void pop();
    AutoreleasePool* current() { return m_pools.back(); }
    size_t depth() const { return m_pools.size(); }
    // Drains the top pool (end of frame).
    void drainCurrent() { current()->clear(); }
    // Drains and discards every pool but the bottom one, then drains that too.
    void purge();

private:
    PoolManager();
    std::vector<AutoreleasePool*> m_pools;
};

} // namespace engine
