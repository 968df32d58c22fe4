// Making a group of sockets on one port, sharing datagrams over it, and
// counting what it lost.
#include "ReceiveGroup.h"

#include <linux/filter.h>
#include <linux/if_packet.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr unsigned kUdpHeaderSize = 8;  // a UDP socket's filter sees the datagram from its header
constexpr unsigned kSourceAddressAt = 12;  // in the IPv4 header
constexpr unsigned kKeySize = 4;
constexpr uint32_t kTakeAll = 0xFFFFFFFFu;

int AttachFilter(int fd, sock_filter* code, size_t length)
{
    sock_fprog program = {static_cast<unsigned short>(length), code};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

sockaddr_in BoundAddress(int fd, bool* ok)
{
    sockaddr_in bound;
    std::memset(&bound, 0, sizeof bound);
    socklen_t length = sizeof bound;
    *ok = getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0;
    return bound;
}

// A socket of the group's port, unbound to anything but it.
int JoinedSocket(const sockaddr_in& bound, int receiveBytes)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    // No filter yet: nothing is sent to the port before the group is whole.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void ReceiveGroup::Join(int first, int wantedBytes, int grantedBytes, BroadcastKey key)
{
    if (first < 0 || !sockets.empty() || grantedBytes <= 0 || grantedBytes >= wantedBytes)
        return;
    bool ok = false;
    const sockaddr_in bound = BoundAddress(first, &ok);
    int on = 1;
    // The first socket was bound alone, so its port is one no other group
    // holds; only now does it let others join it.
    if (!ok || setsockopt(first, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
        return;
    sockets.push_back(first);

    const long long wanted = wantedBytes;
    long long held = grantedBytes;
    while (held < wanted && static_cast<int>(sockets.size()) < kMostSockets) {
        int fd = JoinedSocket(bound, wantedBytes);
        if (fd < 0)
            break;
        sockets.push_back(fd);
        held += grantedBytes;
    }
    // The counter joins last, so that steering by index never reaches it.
    int counterFd = sockets.size() > 1 ? JoinedSocket(bound, 0) : -1;
    bool filtered = counterFd >= 0;
    if (filtered) {
        sock_filter refuseAll[] = {BPF_STMT(BPF_RET | BPF_K, 0)};
        filtered = AttachFilter(counterFd, refuseAll, 1) == 0;
    }
    for (size_t i = 0; filtered && i < sockets.size(); ++i)
        filtered = Filter(sockets[i], static_cast<unsigned>(i), key);
    if (!filtered || !SteerAtRandom()) {
        // Without its filters a group would take each broadcast once per
        // socket, and without its steering the counter would take datagrams
        // to the host: the first socket alone is the better choice.
        if (counterFd >= 0)
            close(counterFd);
        setsockopt(first, SOL_SOCKET, SO_DETACH_FILTER, &on, sizeof on);
        int off = 0;
        setsockopt(first, SOL_SOCKET, SO_REUSEPORT, &off, sizeof off);
        Close();
        return;
    }
    counter = counterFd;
    // The kernel's time of arrival puts the sockets' datagrams back in order.
    for (int fd : sockets)
        setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

bool ReceiveGroup::Filter(int fd, unsigned share, BroadcastKey key)
{
    const unsigned shares = static_cast<unsigned>(sockets.size());
    const uint32_t keyAt = kUdpHeaderSize + key.offset;
    const uint32_t shortOnes = share == 0 ? kTakeAll : 0;
    // A datagram to the host alone was steered here and is taken; of a
    // broadcast, the socket takes what (key + sender's address) mod
    // shares gives it.
    sock_filter code[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PACKET_HOST, 9, 0),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, keyAt + kKeySize, 1, 0),
        /* 4 */ BPF_STMT(BPF_RET | BPF_K, shortOnes),
        /* 5 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, keyAt),
        /* 6 */ BPF_STMT(BPF_MISC | BPF_TAX, 0),
        /* 7 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_NET_OFF) + kSourceAddressAt),
        /* 8 */ BPF_STMT(BPF_ALU | BPF_ADD | BPF_X, 0),
        /* 9 */ BPF_STMT(BPF_ALU | BPF_MOD | BPF_K, shares),
        /* 10 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, share, 0, 1),
        /* 11 */ BPF_STMT(BPF_RET | BPF_K, kTakeAll),
        /* 12 */ BPF_STMT(BPF_RET | BPF_K, 0),
    };
    return AttachFilter(fd, code, sizeof code / sizeof code[0]) == 0;
}

bool ReceiveGroup::SteerAtRandom()
{
    // Without a program the kernel picks by a hash of the sender, which
    // puts every camera behind one address into the same socket.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_AD_OFF + SKF_AD_RANDOM)),
        BPF_STMT(BPF_ALU | BPF_MOD | BPF_K, static_cast<uint32_t>(sockets.size())),
        BPF_STMT(BPF_RET | BPF_A, 0),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return setsockopt(sockets.front(), SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &program,
                      sizeof program) == 0;
}

void ReceiveGroup::SetOption(int level, int name, int value)
{
    for (size_t i = 1; i < sockets.size(); ++i)
        setsockopt(sockets[i], level, name, &value, sizeof value);
}

unsigned long long ReceiveGroup::Drops(int fd)
{
    uint32_t memory[SK_MEMINFO_VARS];
    std::memset(memory, 0, sizeof memory);
    socklen_t length = sizeof memory;
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0 ||
        length < (SK_MEMINFO_DROPS + 1) * sizeof memory[0])
        return 0;
    return memory[SK_MEMINFO_DROPS];
}

unsigned long long ReceiveGroup::LostDatagrams() const
{
    if (sockets.empty())
        return 0;
    // Every broadcast was refused by all but one socket, or by all of them
    // when the one it fell to had no room; everything else dropped is lost.
    unsigned long long dropped = 0;
    for (int fd : sockets)
        dropped += Drops(fd);
    const unsigned long long refused = (sockets.size() - 1) * Drops(counter);
    return dropped > refused ? dropped - refused : 0;
}

void ReceiveGroup::Close()
{
    for (size_t i = 1; i < sockets.size(); ++i)
        close(sockets[i]);
    sockets.clear();
    if (counter >= 0)
        close(counter);
    counter = -1;
}
