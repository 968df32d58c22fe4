// The floor the finder is measured against: one plain UDP socket that asks
// the cameras the same questions and does nothing with the answers but
// count them.
#pragma once

#include <cstdint>

#include "QVFLANFinderLib.h"  // MAC_ADDR

namespace bench {

struct DrainResult {
    long received = 0;
    int64_t lastReplyNs = 0;  // monotonic time the last datagram was taken
};

class BareUdpSocket {
public:
    // Bound to the any-address on an ephemeral port, broadcast allowed, with
    // the receive buffer asked for the way the discovery asks for its own.
    explicit BareUdpSocket(int receiveBufferBytes);
    ~BareUdpSocket();
    BareUdpSocket(const BareUdpSocket&) = delete;
    BareUdpSocket& operator=(const BareUdpSocket&) = delete;

    bool ok() const { return fd_ >= 0; }
    // What the kernel granted, as SO_RCVBUF reads it back.
    int receiveBufferBytes() const;
    // Whether SO_RCVBUFFORCE was allowed, i.e. the process is privileged.
    bool forcedBuffer() const { return forced_; }

    // Broadcasts a 22-byte discovery request.
    bool sendDiscovery(uint16_t sequence);
    // Takes datagrams with recvmmsg until `expect` have come or one second
    // passes without any.
    DrainResult drain(long expect);
    // One directed device information request and its 334-byte reply from
    // that camera; nanoseconds, or -1 when none came within two seconds.
    int64_t roundTrip(const MAC_ADDR& camera, uint16_t sequence);

private:
    bool broadcast(const void* data, unsigned length);

    int fd_ = -1;
    bool forced_ = false;
};

}  // namespace bench
