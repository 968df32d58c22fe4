// Whether hosts on the link hold addresses: a datagram to each makes the
// kernel ask the link for it (ARP), and the kernel's neighbour table then
// tells who answered. Needs no privileges.
#pragma once

#include <cstdint>
#include <vector>

class LinkProbe {
public:
    // How long the addresses have to answer, all of them together.
    static constexpr unsigned kAnswerWaitMs = 1000;

    // For each address (network order), on the interface with index
    // `ifIndex`: whether a host answers for it, or the table already knows
    // one. All are asked at once, so many cost the time of one.
    std::vector<bool> Answers(const std::vector<uint32_t>& addresses, unsigned ifIndex);
};
