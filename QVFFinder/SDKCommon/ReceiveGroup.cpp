// Making a group of sockets on one port and steering datagrams over it.
#include "ReceiveGroup.h"

#include <linux/filter.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Only datagrams addressed to this host alone; broadcasts are dropped.
int AttachUnicastOnly(int fd)
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PACKET_HOST, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

}  // namespace

void ReceiveGroup::Join(int first, int wantedBytes, int grantedBytes)
{
    if (first < 0 || !sockets.empty() || grantedBytes <= 0 || grantedBytes >= wantedBytes)
        return;
    sockaddr_in bound;
    socklen_t length = sizeof bound;
    int on = 1;
    // The first socket was bound alone, so its port is one no other group
    // holds; only now does it let others join it.
    if (getsockname(first, reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
        setsockopt(first, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
        return;
    sockets.push_back(first);

    const long long wanted = wantedBytes;
    long long held = grantedBytes;
    while (held < wanted && static_cast<int>(sockets.size()) < kMostSockets) {
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
            AttachUnicastOnly(fd) != 0 ||
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wantedBytes, sizeof wantedBytes) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) {
            close(fd);
            break;
        }
        sockets.push_back(fd);
        held += grantedBytes;
    }
    if (sockets.size() == 1) {
        int off = 0;
        setsockopt(first, SOL_SOCKET, SO_REUSEPORT, &off, sizeof off);
        sockets.clear();
        return;
    }
    SteerAtRandom();
    // The kernel's time of arrival puts the sockets' datagrams back in order.
    for (int fd : sockets)
        setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

void ReceiveGroup::SteerAtRandom()
{
    // Without a program the kernel picks by a hash of the sender, which
    // puts every camera behind one address into the same socket.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_AD_OFF + SKF_AD_RANDOM)),
        BPF_STMT(BPF_ALU | BPF_MOD | BPF_K, static_cast<uint32_t>(sockets.size())),
        BPF_STMT(BPF_RET | BPF_A, 0),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    setsockopt(sockets.front(), SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &program, sizeof program);
}

void ReceiveGroup::SetOption(int level, int name, int value)
{
    for (size_t i = 1; i < sockets.size(); ++i)
        setsockopt(sockets[i], level, name, &value, sizeof value);
}

void ReceiveGroup::Close()
{
    for (size_t i = 1; i < sockets.size(); ++i)
        close(sockets[i]);
    sockets.clear();
}
