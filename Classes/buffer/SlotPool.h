// The pool behind the buffer and pack managers: slots of one item each, reused first-free in
// creation order and freed only by clear() at shutdown, and the growing and cutting of the items'
// blocks. GL thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace VELD {

// Gives back the part of a pooled item's heap block above keep bytes (nothing when the block is not
// larger, or when the allocator cannot shrink it); dirty, the count of leading bytes that may be
// non-zero, is cut with it.
inline void cutBlock(uint8_t*& block, uint32_t& capacity, uint32_t& dirty, uint32_t keep) {
    if (capacity <= keep)
        return;
    if (void* kept = realloc(block, keep)) {
        block = static_cast<uint8_t*>(kept);
        capacity = keep;
        dirty = std::min(dirty, keep);
    }
}

// Grows a pooled item's heap block for n more bytes than its capacity: the new capacity is
// capacity + n + step - 1 with the bits of step - 1 cleared (capacity + n rounded up to a multiple
// of step, for a step that is a power of two) and the new bytes count as dirty. False, with
// block, capacity and contents as they were, when that passes 4 GiB or the allocator fails.
inline bool growBlock(uint8_t*& block, uint32_t& capacity, uint32_t& dirty, uint32_t n, uint64_t step) {
    const uint64_t wanted = (static_cast<uint64_t>(capacity) + n + step - 1) & ~(step - 1);
    if (wanted > UINT32_MAX)
        return false;
    void* grown = realloc(block, static_cast<size_t>(wanted));
    if (!grown)
        return false;
    block = static_cast<uint8_t*>(grown);
    capacity = static_cast<uint32_t>(wanted);
    dirty = capacity; // the new bytes hold whatever the allocator left there
    return true;
}

// Slot is a record with the item as member `Item Slot::*item` and a bool `used`; `reset` empties
// an item for its next user, and `recycle` empties one that comes back (it may also give memory
// back).
template <class Slot, class Item, Item Slot::*item, void (Item::*reset)(), void (Item::*recycle)()> class SlotPool {
public:
    // The first free slot, or a new one, marked used and emptied; null when none can be allocated.
    static Slot* take() {
        for (Slot* slot : slots())
            if (!slot->used)
                return hand(slot);
        Slot* slot = new (std::nothrow) Slot;
        if (!slot)
            return nullptr;
        slots().push_back(slot);
        return hand(slot);
    }

    // The slot holding the item becomes free and is emptied, and the observer told; an item not
    // from the pool is ignored.
    static void give(const Item* handed) {
        for (Slot* slot : slots()) {
            if (&(slot->*item) == handed) {
                slot->used = false;
                (slot->*item.*recycle)();
                if (s_returnObserver)
                    s_returnObserver(&(slot->*item));
                return;
            }
        }
    }

    // Told of every item that comes back, so that the script binding can take the fields its last
    // user put on its handle off it.
    using ReturnObserver = void (*)(Item*);
    static void setReturnObserver(ReturnObserver observer) { s_returnObserver = observer; }

    // Deletes every slot; items handed out earlier must not be used afterwards.
    static void clear() {
        for (Slot* slot : slots())
            delete slot;
        slots().clear();
    }

private:
    static Slot* hand(Slot* slot) {
        slot->used = true;
        (slot->*item.*reset)();
        return slot;
    }
    static inline ReturnObserver s_returnObserver = nullptr;
    // Creation order. Never destroyed, so that slots a process still holds at exit stay reachable.
    static std::vector<Slot*>& slots() {
        static std::vector<Slot*>* list = new std::vector<Slot*>;
        return *list;
    }
};

} // namespace VELD
