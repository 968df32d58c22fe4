// Datagrams read from several sockets, handed on in the order they reached
// the host: by the kernel's time of arrival, once no earlier one can still
// be on its way to a socket.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The kernel stamps a datagram as it comes in and queues it on its socket a
// little later. Once every socket has been seen empty kSettleNs after a
// datagram was read, every datagram stamped before it has been queued, and
// read: the datagram may go on.
class ArrivalOrder {
public:
    // Far longer than the kernel takes from stamp to socket, and short
    // beside the search's idle limit of seconds.
    static constexpr int64_t kSettleNs = 2000000;
    // A socket that a flood never lets run empty holds nothing back longer.
    static constexpr int64_t kLongestHoldNs = 50000000;

    // A datagram read in the pass under way, with its stamp (0: none; those
    // keep the order they were read in).
    void Add(const unsigned char* bytes, size_t length, const sockaddr_in& sender,
             unsigned arrival, int64_t stampNs);
    // Ends a pass of reading at `endedNs`, when every socket has been seen
    // empty at `seenEmptyNs` or later (both of a clock that never jumps).
    void PassDone(int64_t endedNs, int64_t seenEmptyNs);

    bool Empty() const { return front == held.size(); }
    // Whether the earliest datagram held may be handed on at `nowNs`.
    bool FrontReady(int64_t nowNs) const;
    // From when every socket seen empty makes the earliest datagram ready;
    // only when something is held.
    int64_t FrontReadyFrom() const;
    // Hands on the earliest datagram, cut to `room` bytes; only when ready.
    size_t TakeFront(unsigned char* into, size_t room, sockaddr_in* sender, unsigned* arrival);

    // One datagram held, its bytes in the store.
    struct Datagram {
        int64_t stampNs;
        uint64_t readNumber;  // the order it was read in
        int64_t readByNs;     // the end of the pass that read it
        sockaddr_in sender;
        unsigned arrival;
        size_t offset;
        size_t length;
    };

private:
    static constexpr size_t kCompactAfter = 1024;
    std::vector<Datagram> held;  // [front, passStart) in order, then the pass under way
    // Every datagram's bytes one after another: a few allocations for a
    // burst rather than one per datagram.
    std::vector<unsigned char> store;
    std::vector<unsigned char> moved;  // the store being compacted
    size_t front = 0;
    size_t passStart = 0;
    uint64_t readCount = 0;
    int64_t seenEmptyNs = 0;
};
