// The registry's index from hardware address to position.
#include "MacAddressIndex.h"

#include <utility>

// Maps MAC addresses to list positions in an open-addressed table. Key packs the six bytes into 48
// bits and adds one, so even 00:00:00:00:00:00 gives 1 and never the empty mark 0. Insert grows
// the table before calling SlotOf, whose probe needs a power-of-two capacity and an empty slot to
// end on.
uint64_t MacAddressIndex::Key(const MAC_ADDR& mac)
{
    uint64_t key = 0;
    for (unsigned char byte : mac.addr)
        key = key << 8 | byte;
    return key + 1;
}

size_t MacAddressIndex::SlotOf(uint64_t key) const
{
    // Fibonacci hashing: consecutive addresses land far apart.
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & (capacity - 1);
    while (slots[slot].key != 0 && slots[slot].key != key)
        slot = (slot + 1) & (capacity - 1);
    return slot;
}

int MacAddressIndex::Find(const MAC_ADDR& mac) const
{
    // Before the first insert there is no slot array for SlotOf to probe.
    if (count == 0)
        return kNotListed;
    const Slot& slot = slots[SlotOf(Key(mac))];
    return slot.key != 0 ? slot.position : kNotListed;
}

void MacAddressIndex::Insert(const MAC_ADDR& mac, int position)
{
    // At most half full, so a probe meets an empty slot soon.
    if (2 * (count + 1) > capacity)
        Grow();
    uint64_t key = Key(mac);
    Slot& slot = slots[SlotOf(key)];
    if (slot.key == 0)
        ++count;
    slot = Slot{key, position};
}

void MacAddressIndex::Grow()
{
    size_t oldCapacity = capacity;
    std::unique_ptr<Slot[]> old = std::move(slots);
    capacity = oldCapacity == 0 ? 64 : 2 * oldCapacity;
    slots.reset(new Slot[capacity]());
    for (size_t i = 0; i < oldCapacity; ++i) {
        // A slot depends on the capacity mask, so entries are placed anew, not copied across by
        // index.
        if (old[i].key != 0)
            slots[SlotOf(old[i].key)] = old[i];
    }
}

void MacAddressIndex::Clear()
{
    slots.reset();
    capacity = 0;
    count = 0;
}
