// Sockets that join a bound socket on its port, so that a burst of replies
// to it is spread over the receive buffers of them all.
#pragma once

#include <vector>

// A process without privilege gets a receive buffer of at most twice
// net.core.rmem_max per socket (416 KiB on a stock Debian system, about 330
// replies), while each socket of a group sharing a port with SO_REUSEPORT
// gets its own. The kernel hands each datagram addressed to the port to one
// socket of the group, chosen at random here; a broadcast would reach every
// one of them, so the joined sockets refuse broadcasts, and the first socket
// alone takes them as before.
class ReceiveGroup {
public:
    static constexpr int kMostSockets = 32;

    ReceiveGroup() = default;
    ~ReceiveGroup() { Close(); }
    ReceiveGroup(const ReceiveGroup&) = delete;
    ReceiveGroup& operator=(const ReceiveGroup&) = delete;

    // Joins sockets to the bound socket `first`, whose receive buffer was
    // asked for `wantedBytes` and granted `grantedBytes` as SO_RCVBUF reads
    // back, until the group's buffers add up to what was asked (at most
    // kMostSockets in all). Each joined socket asks for `wantedBytes` too.
    // Where the kernel refuses a step, the group is what it has so far.
    void Join(int first, int wantedBytes, int grantedBytes);
    // The group, the first socket first; empty when nothing joined.
    const std::vector<int>& Sockets() const { return sockets; }
    // Sets a socket option on every joined socket.
    void SetOption(int level, int name, int value);
    // Closes the joined sockets (not the first).
    void Close();

private:
    void SteerAtRandom();

    std::vector<int> sockets;
};
