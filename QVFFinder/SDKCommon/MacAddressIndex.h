// Positions of the registry's cameras by hardware address, so that a look-up
// costs the same with ten cameras listed as with ten thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QVFFinderTypes.h"  // MAC_ADDR

// Open addressing with linear probing in plain arrays rather than a
// standard hash table: a few bytes per camera, and no allocation per entry.
class MacAddressIndex {
public:
    static constexpr int kNotListed = -1;

    // The position noted for this address, or kNotListed.
    int Find(const MAC_ADDR& mac) const;
    // Notes the address at `position`; an address noted before takes the
    // new position, as the later of two entries is the one a walk from the
    // end of the list meets first.
    void Insert(const MAC_ADDR& mac, int position);
    void Clear();

private:
    struct Slot {
        uint64_t key;  // the address as a number plus one; 0 marks the slot empty
        int position;
    };
    static uint64_t Key(const MAC_ADDR& mac);
    size_t SlotOf(uint64_t key) const;
    void Grow();

    std::unique_ptr<Slot[]> slots;
    size_t capacity = 0;  // a power of two, or 0 before the first insert
    size_t count = 0;
};
