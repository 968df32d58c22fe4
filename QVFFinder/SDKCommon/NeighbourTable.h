// What the kernel's neighbour table (ARP, for IPv4) holds for the
// addresses of one interface, read over rtnetlink; needs no privileges.
#pragma once

#include <cstdint>
#include <unordered_map>

class NeighbourTable {
public:
    enum class Entry {
        None,       // no entry: the kernel has not been asked for the address
        Resolving,  // asked, no answer yet
        Held,       // a hardware address answered for it
        Failed,     // asked, and the kernel gave up: nobody answered
        NoArp,      // the interface does not ask its link
    };

    // Reads the entries of the interface with index `ifIndex`; false when
    // the kernel could not be asked (the last entries are then kept).
    bool Read(unsigned ifIndex);
    // The entry of an address (network order) at the last read.
    Entry Of(uint32_t address) const;

private:
    std::unordered_map<uint32_t, Entry> entries;
};
