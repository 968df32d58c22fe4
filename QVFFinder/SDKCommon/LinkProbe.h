// Whether hosts on the link hold addresses: a datagram to each makes the
// kernel ask the link for it (ARP), and the kernel's neighbour table then
// tells who answered and for whom it gave up. Needs no privileges.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LinkProbe {
public:
    // How many addresses are asked at once: the kernel queues a datagram
    // for each until its question is settled.
    static constexpr size_t kMostAtOnce = 256;
    // The longest wait for the link to settle what it was asked. Linux
    // gives up on an address after 3 s with its default settings
    // (mcast_solicit 3, retrans_time_ms 1000).
    static constexpr unsigned kLongestSettleMs = 5000;

    enum class Answer {
        Held,       // a host answered for it, or the table already knew one
        Free,       // the kernel asked and nobody answered
        Unsettled,  // still being asked when the wait ran out
        Unasked,    // the link could not be asked (Trouble() says why)
    };

    // Probes through the interface with index `ifIndex`, known by `name`
    // at the last search.
    LinkProbe(unsigned ifIndex, std::string name) : ifIndex_(ifIndex), name_(std::move(name)) {}

    // For each address (network order; at most kMostAtOnce): what the link
    // said, waiting until every one is settled, at most `waitMs`.
    std::vector<Answer> Ask(const std::vector<uint32_t>& addresses,
                            unsigned waitMs = kLongestSettleMs);

    // Why the last Ask left addresses unasked or unsettled: one sentence.
    const std::string& Trouble() const { return trouble_; }

private:
    unsigned ifIndex_;
    std::string name_;
    std::string trouble_;
};
