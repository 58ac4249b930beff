/*
 * Implements reference counting, the stack of autorelease pools and the observers told of each
 * destruction. An object starts with one reference; autorelease hands one to the top pool, and
 * clearing that pool releases it, which deletes the object if no other reference remains.
 */
#include "engine/base/Object.h"

#include <cassert>

namespace engine {

Object::DestructionObserver Object::s_destructionObservers[kMaxDestructionObservers] = {};

Object::~Object() {
    for (DestructionObserver observer : s_destructionObservers)
        if (observer)
            observer(this);
}

bool Object::addDestructionObserver(DestructionObserver observer) {
    DestructionObserver* freeSlot = nullptr;
    // Looks through all slots before taking a free one, because a removal can leave a gap ahead of
    // an existing duplicate.
    for (DestructionObserver& slot : s_destructionObservers) {
        if (slot == observer)
            return true;
        if (!slot && !freeSlot)
            freeSlot = &slot;
    }
    if (!freeSlot)
        return false;
    *freeSlot = observer;
    return true;
}

void Object::removeDestructionObserver(DestructionObserver observer) {
    for (DestructionObserver& slot : s_destructionObservers)
        if (slot == observer)
            slot = nullptr;
}

void Object::release() {
    assert(m_refCount > 0);
    if (--m_refCount == 0)
        delete this;
}

Object* Object::autorelease() {
    PoolManager::sharedPoolManager()->current()->add(this);
    return this;
}

void AutoreleasePool::clear() {
    // Destructors may autorelease more objects; the swap keeps those additions out of the vector
    // being walked.
    std::vector<Object*> draining;
    draining.swap(m_objects);
    for (Object* object : draining)
        object->release();
}

PoolManager::PoolManager() {
    m_pools.push_back(new AutoreleasePool);
}

PoolManager* PoolManager::sharedPoolManager() {
    static PoolManager* manager = new PoolManager;
    return manager;
}

void PoolManager::push() {
    m_pools.push_back(new AutoreleasePool);
}

void PoolManager::pop() {
    if (m_pools.size() == 1) {
        m_pools.back()->clear();
        return;
    }
    AutoreleasePool* top = m_pools.back();
    // Cleared while still on the stack, so objects autoreleased by destructors land in this pool,
    // and the delete below releases them too.
    top->clear();
    m_pools.pop_back();
    delete top;
}

void PoolManager::purge() {
    while (m_pools.size() > 1)
        pop();
    m_pools.back()->clear();
}

} // namespace engine
