// Reading a batch of datagrams and what the socket says about each.
#include "DatagramBatch.h"

#include <cstring>

DatagramBatch::DatagramBatch(unsigned long slotSize)
    : slotSize_(slotSize), slots_(new unsigned char[kSize * slotSize])
{
}

int DatagramBatch::Read(int fd, bool dontWait)
{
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
    return recvmmsg(fd, messages_, kSize, dontWait ? MSG_DONTWAIT : MSG_WAITFORONE, nullptr);
}

const cmsghdr* DatagramBatch::Find(unsigned i, int level, int type) const
{
    msghdr& header = const_cast<msghdr&>(messages_[i].msg_hdr);
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == level && c->cmsg_type == type)
            return c;
    }
    return nullptr;
}

unsigned DatagramBatch::Arrival(unsigned i) const
{
    const cmsghdr* c = Find(i, IPPROTO_IP, IP_PKTINFO);
    if (!c)
        return 0;
    in_pktinfo info;
    std::memcpy(&info, CMSG_DATA(c), sizeof info);
    return static_cast<unsigned>(info.ipi_ifindex);
}

int64_t DatagramBatch::StampNs(unsigned i) const
{
    const cmsghdr* c = Find(i, SOL_SOCKET, SCM_TIMESTAMPNS);
    if (!c)
        return 0;
    timespec stamp;
    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
    return static_cast<int64_t>(stamp.tv_sec) * 1000000000LL + stamp.tv_nsec;
}
