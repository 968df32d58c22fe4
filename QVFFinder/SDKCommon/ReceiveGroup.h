// Sockets that join a bound socket on its port, so that a burst of replies
// to it is spread over the receive buffers of them all, and the count of
// the replies the kernel dropped because those buffers were full.
#pragma once

#include <cstdint>
#include <vector>

// A process without privilege gets a receive buffer of at most twice
// net.core.rmem_max per socket (416 KiB on a stock Debian system, about 330
// replies), while each socket of a group sharing a port with SO_REUSEPORT
// gets its own. The kernel hands each datagram addressed to the host to one
// socket of the group, chosen at random here. A broadcast reaches every
// socket of the port, so each socket's filter takes only its share of them:
// those whose key (a 32-bit word of the datagram, plus the sender's
// address) falls to it. The copies the other sockets refuse are counted by
// the kernel as drops and as the host's UDP InErrors; one more socket, which
// refuses every datagram and is never steered to, counts the broadcasts, so
// that the refusals can be told from the datagrams lost.
class ReceiveGroup {
public:
    static constexpr int kMostSockets = 32;

    // Where a broadcast's key sits in its UDP payload. A datagram too short
    // to hold it goes to the first socket.
    struct BroadcastKey {
        unsigned offset = 0;
    };

    ReceiveGroup() = default;
    ~ReceiveGroup() { Close(); }
    ReceiveGroup(const ReceiveGroup&) = delete;
    ReceiveGroup& operator=(const ReceiveGroup&) = delete;

    // Joins sockets to the bound socket `first`, whose receive buffer was
    // asked for `wantedBytes` and granted `grantedBytes` as SO_RCVBUF reads
    // back, until the group's buffers add up to what was asked (at most
    // kMostSockets in all). Each joined socket asks for `wantedBytes` too.
    // Where the kernel refuses a step, the group is what it has so far.
    // Call it before anything is sent to the port.
    void Join(int first, int wantedBytes, int grantedBytes, BroadcastKey key);
    // The sockets that hold datagrams, the first socket first; empty when
    // nothing joined.
    const std::vector<int>& Sockets() const { return sockets; }
    // Sets a socket option on every joined socket.
    void SetOption(int level, int name, int value);
    // The datagrams the kernel dropped for want of room in the group's
    // buffers, refusals by the filters left out.
    unsigned long long LostDatagrams() const;
    // Closes the joined sockets (not the first).
    void Close();

    // The drops the kernel counted on one socket; 0 where it cannot tell.
    static unsigned long long Drops(int fd);

private:
    bool Filter(int fd, unsigned share, BroadcastKey key);
    bool SteerAtRandom();

    std::vector<int> sockets;
    int counter = -1;  // refuses everything: its drops are the broadcasts
};
