/*
 * Sends device information requests by broadcast from one socket and takes the replies off that
 * same socket. The constructor opens, binds and sizes it, and leaves fd_ at -1 if either of the
 * first two fails. After that there are two ways to use it: sendDiscovery followed by drain, which
 * counts a burst in batches, or roundTrip, which sends one request and waits for its matching
 * reply. Both read from the same receive queue, so a late reply to one request can turn up while
 * another is awaited.
 */
#include "BareUdp.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "LANDAPPacket.h"
#include "Measure.h"

namespace bench {

namespace {

constexpr unsigned kBatch = 64;       // datagrams per recvmmsg
constexpr unsigned kSlotBytes = 2048;  // a LANDAP reply is 334 bytes
constexpr int kSilenceMs = 1000;
constexpr int kRoundTripWaitMs = 2000;

}  // namespace

BareUdpSocket::BareUdpSocket(int receiveBufferBytes)
{
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // The forced option may exceed net.core.rmem_max but needs CAP_NET_ADMIN. The plain one is
    // silently capped at that limit, so the size obtained has to be read back.
    forced_ = setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBufferBytes,
                         sizeof receiveBufferBytes) == 0;
    if (!forced_)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
}

BareUdpSocket::~BareUdpSocket()
{
    if (fd_ >= 0)
        close(fd_);
}

int BareUdpSocket::receiveBufferBytes() const
{
    // Stays 0 if the option cannot be read. Linux reports twice the size it was set to, since it
    // adds room for its own bookkeeping.
    int bytes = 0;
    socklen_t length = sizeof bytes;
    getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, &length);
    return bytes;
}

bool BareUdpSocket::broadcast(const void* data, unsigned length)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(LANDAP_PORT);
    return sendto(fd_, data, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(length);
}

bool BareUdpSocket::sendDiscovery(uint16_t sequence)
{
    LANDAPHeader request;
    BuildRequestHeader(&request, sequence, LANDAP_CMD_DEVICE_INFO, g_NULLMac, 0, 0, 0);
    return broadcast(&request, sizeof request);
}

// Counts every datagram without looking at its contents. The last batch may overshoot: with expect
// at 100, two full batches give 128.
DrainResult BareUdpSocket::drain(long expect)
{
    std::vector<unsigned char> slots(kBatch * kSlotBytes);
    std::vector<iovec> iov(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    for (unsigned i = 0; i < kBatch; ++i) {
        // The headers keep pointers into slots and iov, so neither vector may be resized while
        // messages is in use.
        iov[i] = iovec{slots.data() + i * kSlotBytes, kSlotBytes};
        messages[i] = mmsghdr{};
        messages[i].msg_hdr.msg_iov = &iov[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }

    DrainResult result;
    while (result.received < expect) {
        pollfd pfd = {fd_, POLLIN, 0};
        if (poll(&pfd, 1, kSilenceMs) <= 0)
            break;
        // poll does the waiting; MSG_DONTWAIT makes the call return with what is queued rather
        // than block until the batch is full.
        int got = recvmmsg(fd_, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
        if (got <= 0)
            continue;
        result.received += got;
        result.lastReplyNs = MonotonicNs();
    }
    return result;
}

int64_t BareUdpSocket::roundTrip(const MAC_ADDR& camera, uint16_t sequence)
{
    LANDAPHeader request;
    BuildRequestHeader(&request, sequence, LANDAP_CMD_DEVICE_INFO, camera, 0, LANDAP_REQUEST_MARK,
                       0);
    unsigned char reply[kSlotBytes];
    int64_t start = MonotonicNs();
    if (!broadcast(&request, sizeof request))
        return -1;
    for (;;) {
        // Recomputed on each pass, so unrelated datagrams cannot extend the wait: after 500 ms,
        // 1500 remain.
        int64_t leftMs = kRoundTripWaitMs - (MonotonicNs() - start) / 1000000;
        pollfd pfd = {fd_, POLLIN, 0};
        if (leftMs <= 0 || poll(&pfd, 1, static_cast<int>(leftMs)) <= 0)
            return -1;
        ssize_t got = recv(fd_, reply, sizeof reply, 0);
        if (got != static_cast<ssize_t>(LANDAP_DEVICE_INFO_REPLY_SIZE))
            continue;
        const LANDAPHeader* header = reinterpret_cast<const LANDAPHeader*>(reply);
        // The sequence number rejects late replies to earlier requests, and the address rejects
        // those of other cameras.
        if (header->sequence.get() == sequence && MACEqual(header->targetMAC, camera))
            return MonotonicNs() - start;
    }
}

}  // namespace bench
