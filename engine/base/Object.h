// Reference-counted base of every engine object, and the autorelease pools drained each frame.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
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

// A strong reference to an object, for members, containers and scopes: it retains what it is given,
// releases it when it goes, and a copy holds a reference of its own while a move passes the one it
// has. Replacing the object (reset, assignment, swap) retains the new one and installs it before
// the old one is released, so self-assignment is safe and the old object's destructor already
// sees the new value.
template <class T> class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* object) noexcept : m_object(object) {
        if (m_object)
            m_object->retain();
    }
    Ref(const Ref& other) noexcept : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : Ref(other.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : m_object(other.m_object) {
        other.m_object = nullptr;
    }
    ~Ref() {
        static_assert(std::is_base_of_v<Object, T>, "Ref holds engine objects");
        if (m_object)
            m_object->release();
    }

    // Takes over a reference the caller owns (a fresh object's, or one handed over), without
    // retaining it again.
    static Ref adopt(T* object) noexcept {
        Ref ref;
        ref.m_object = object;
        return ref;
    }

    Ref& operator=(Ref other) noexcept {
        swap(other);
        return *this; // the old object is released with `other`
    }
    void reset(T* object = nullptr) noexcept { Ref(object).swap(*this); }
    void swap(Ref& other) noexcept { std::swap(m_object, other.m_object); }
    friend void swap(Ref& a, Ref& b) noexcept { a.swap(b); }

    // Hands this reference to the current autorelease pool and returns the object, which lives on
    // until the pool drains; the Ref is empty afterwards.
    T* autorelease() noexcept {
        T* object = std::exchange(m_object, nullptr);
        if (object)
            object->autorelease();
        return object;
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator!=(const Ref& a, const Ref& b) noexcept { return a.m_object != b.m_object; }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.m_object == b; }
    friend bool operator!=(const Ref& a, const T* b) noexcept { return a.m_object != b; }
    friend bool operator==(const T* a, const Ref& b) noexcept { return a == b.m_object; }
    friend bool operator!=(const T* a, const Ref& b) noexcept { return a != b.m_object; }

private:
    template <class U> friend class Ref;
    T* m_object = nullptr;
};

// Holds a reference for its scope: a walk or a script handler called on an object's behalf may drop
// every other reference to it, and the object must outlive the walk.
using Retained = Ref<Object>;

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
