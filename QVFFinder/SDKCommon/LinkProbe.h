// Whether a host on the link holds an address: a datagram to it makes the
// kernel ask the link for the address (ARP), and the kernel's neighbour
// table then tells whether anyone answered. Needs no privileges.
#pragma once

#include <cstdint>

class LinkProbe {
public:
    // How long an address has to answer.
    static constexpr unsigned kAnswerWaitMs = 1000;

    // `address` in network order, on the interface with index `ifIndex`.
    // True when a host answers for it, or the table already knows one.
    bool Answers(uint32_t address, unsigned ifIndex);
};
