// Reading a batch of datagrams and what the socket says about each.
#include "DatagramBatch.h"

#include <cstring>

// Takes up to kSize datagrams from a socket in one system call, then reads from the control data
// kept with each one where and when it arrived. Those queries describe the last Read, so an index
// must be below the count it returned.
DatagramBatch::DatagramBatch(unsigned long slotSize)
    : slotSize_(slotSize), slots_(new unsigned char[kSize * slotSize])
{
}

int DatagramBatch::Read(int fd, bool dontWait)
{
    // The kernel overwrites the name and control lengths with what it used, so each read must
    // restore the full sizes.
    for (unsigned i = 0; i < kSize; ++i) {
        std::memset(&senders_[i], 0, sizeof senders_[i]);
        std::memset(&controls_[i], 0, sizeof controls_[i]);
        iov_[i] = iovec{Data(i), slotSize_};
        messages_[i] = mmsghdr{};
        messages_[i].msg_hdr.msg_name = &senders_[i];
        messages_[i].msg_hdr.msg_namelen = sizeof senders_[i];
        messages_[i].msg_hdr.msg_iov = &iov_[i];
        messages_[i].msg_hdr.msg_iovlen = 1;
        messages_[i].msg_hdr.msg_control = controls_[i].bytes;
        messages_[i].msg_hdr.msg_controllen = sizeof controls_[i].bytes;
    }
    // MSG_WAITFORONE blocks for the first datagram only, then takes just what is already queued.
    return recvmmsg(fd, messages_, kSize, dontWait ? MSG_DONTWAIT : MSG_WAITFORONE, nullptr);
}

bool DatagramBatch::ControlValue(unsigned i, int level, int type, void* value, size_t size) const
{
    msghdr& header = const_cast<msghdr&>(messages_[i].msg_hdr);
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == level && c->cmsg_type == type) {
            std::memcpy(value, CMSG_DATA(c), size);
            return true;
        }
    }
    return false;
}

unsigned DatagramBatch::Arrival(unsigned i) const
{
    // No interface has index 0, so 0 can mean unrecorded.
    in_pktinfo info;
    return ControlValue(i, IPPROTO_IP, IP_PKTINFO, &info, sizeof info)
               ? static_cast<unsigned>(info.ipi_ifindex)
               : 0;
}

int64_t DatagramBatch::StampNs(unsigned i) const
{
    // 2 s and 5 ns give 2000000005; without a stamp the result is 0.
    timespec stamp;
    return ControlValue(i, SOL_SOCKET, SCM_TIMESTAMPNS, &stamp, sizeof stamp)
               ? static_cast<int64_t>(stamp.tv_sec) * 1000000000LL + stamp.tv_nsec
               : 0;
}
