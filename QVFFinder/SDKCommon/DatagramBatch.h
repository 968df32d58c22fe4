// Datagrams taken from a socket many at a time with recvmmsg, each with its
// sender, the interface it came in on and the time it arrived.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class DatagramBatch {
public:
    static constexpr unsigned kSize = 16;

    // Each datagram gets a slot of `slotSize` bytes; longer ones are cut.
    explicit DatagramBatch(unsigned long slotSize);

    // Reads up to kSize datagrams: with dontWait none are waited for, else
    // at least one. The count, or -1 with errno.
    int Read(int fd, bool dontWait);

    unsigned char* Data(unsigned i) { return slots_.get() + i * slotSize_; }
    unsigned Length(unsigned i) const { return messages_[i].msg_len; }
    const sockaddr_in& Sender(unsigned i) const { return senders_[i]; }
    // The interface index, where the socket reports it (IP_PKTINFO), else 0.
    unsigned Arrival(unsigned i) const;
    // The kernel's time of arrival in nanoseconds, where the socket reports
    // it (SO_TIMESTAMPNS), else 0.
    int64_t StampNs(unsigned i) const;

private:
    // Room for both control messages a socket may add.
    union Control {
        cmsghdr header;
        unsigned char bytes[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(timespec))];
    };
    // Copies the value of datagram i's control message of this kind.
    bool ControlValue(unsigned i, int level, int type, void* value, size_t size) const;

    unsigned long slotSize_;
    // Only the pages that datagrams write to become resident.
    std::unique_ptr<unsigned char[]> slots_;
    mmsghdr messages_[kSize];
    iovec iov_[kSize];
    sockaddr_in senders_[kSize];
    Control controls_[kSize];
};
