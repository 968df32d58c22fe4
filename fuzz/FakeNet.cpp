/*
 * Stands in for the socket, poll, clock and interface calls, answering them from one per-thread
 * state. Parse cuts the fuzzer's bytes into datagrams, a Session loads them and switches the state
 * on, and the receive calls take them from the front of the queue. Polling is what moves the fake
 * clock, and a poll that meets a silence times out and clears it, so the datagram behind it is
 * ready at the next poll. Sent datagrams are only counted. Without an active session, or for a
 * descriptor below the fake range, the wrappers pass the call on to the real function.
 */
#include "FakeNet.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

extern "C" {
// With ld --wrap, a call to socket lands in __wrap_socket and __real_socket reaches the library's
// own. The names must match exactly, hence the C linkage.
int __real_socket(int domain, int type, int protocol);
int __real_bind(int fd, const sockaddr* addr, socklen_t len);
int __real_getsockname(int fd, sockaddr* addr, socklen_t* len);
int __real_setsockopt(int fd, int level, int name, const void* value, socklen_t len);
ssize_t __real_sendto(int fd, const void* buf, size_t len, int flags, const sockaddr* to,
                      socklen_t tolen);
ssize_t __real_sendmsg(int fd, const msghdr* message, int flags);
ssize_t __real_recvfrom(int fd, void* buf, size_t len, int flags, sockaddr* from,
                        socklen_t* fromlen);
int __real_recvmmsg(int fd, mmsghdr* messages, unsigned int count, int flags, timespec* timeout);
int __real_ppoll(pollfd* fds, nfds_t n, const timespec* timeout, const sigset_t* mask);
int __real_close(int fd);
int __real_clock_gettime(clockid_t clock, timespec* ts);
int __real_getifaddrs(ifaddrs** list);
void __real_freeifaddrs(ifaddrs* list);
}

namespace fakenet {
namespace {

// Far above any descriptor the process really holds.
constexpr int kFirstFakeFd = 1 << 28;

// Everything one run can change. Session replaces it as a whole, so a new field with a default
// value is reset for each input without further code.
struct State {
    bool active = false;
    std::deque<Datagram> queue;
    size_t sent = 0;
    // Only counts up: closing a fake socket does not give its number back.
    int nextFd = kFirstFakeFd;
    // In network order and shared by all fake sockets; the last bind wins.
    uint32_t boundAddress = 0;
    // Starts at 0 in each session and moves only in __wrap_ppoll, so the same input sees the same
    // times on every run.
    long long nowNs = 0;
};

// Only the fuzzing thread sees the fake network; the fuzzer's own threads
// keep the real one.
thread_local State state;

bool IsFake(int fd)
{
    // Real descriptors keep working during a session: stderr is 2, far below the first fake one.
    // After the session the fake numbers go to the real calls.
    return state.active && fd >= kFirstFakeFd;
}

// The fake interface list: one Ethernet interface with an IPv4 address.
struct FakeInterfaces {
    // Must stay the first member, because __wrap_freeifaddrs casts a pointer to it back to the
    // whole record.
    ifaddrs link = {};
    ifaddrs inet = {};
    sockaddr_ll linkAddr = {};
    sockaddr_in addr = {}, mask = {}, broadcast = {};
    char name[8] = "fz0";
};

// A datagram is there to be read without waiting unless a silence comes
// before it.
bool Queued()
{
    return !state.queue.empty() && !state.queue.front().silenceBefore;
}

// Takes the next datagram into `buf`, cut to `len` as UDP cuts it, with its
// sender; returns the bytes copied.
size_t TakeNext(void* buf, size_t len, sockaddr* from, socklen_t* fromlen)
{
    // The caller must have checked that the queue is not empty. The datagram is moved out first
    // because pop_front destroys it.
    Datagram d = std::move(state.queue.front());
    state.queue.pop_front();
    // What does not fit is lost with the datagram: 100 bytes read into room for 60 give 60, and
    // the next read starts at the next datagram.
    size_t copied = std::min(len, d.bytes.size());
    // `buf` may be null when there is no room, as for a message without buffers, so memcpy is not
    // called for zero bytes.
    if (copied)
        std::memcpy(buf, d.bytes.data(), copied);
    if (from && fromlen) {
        sockaddr_in sender = {};
        sender.sin_family = AF_INET;
        sender.sin_port = htons(62976);
        // Looked up at read time, so a local datagram carries the address bound by then, not one
        // fixed while parsing.
        sender.sin_addr.s_addr = d.fromLocal ? state.boundAddress : d.sender;
        // Copies no more than the caller's room but then reports the full address size, as the
        // kernel does.
        std::memcpy(from, &sender, std::min<size_t>(*fromlen, sizeof sender));
        *fromlen = sizeof sender;
    }
    return copied;
}

}  // namespace

std::vector<Datagram> Parse(const uint8_t* data, size_t size)
{
    std::vector<Datagram> out;
    size_t at = 0;
    // `at` never passes `size`, since the length is cut below, so the subtraction cannot wrap. One
    // or two leftover bytes are ignored.
    while (size - at >= 3) {
        uint8_t flags = data[at];
        size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        // A length beyond the end takes what is left, so no input is rejected: a header claiming
        // 300 bytes with 5 remaining gives a 5-byte datagram.
        if (length > size - at)
            length = size - at;
        Datagram d;
        d.bytes.assign(data + at, data + at + length);
        d.silenceBefore = flags & 1;
        d.fromLocal = flags & 2;
        // Added in host order, where the last octet is the low byte. Flags 0x0D mean silence, not
        // local, and 0x0D >> 2 = 3, so the sender is 198.51.100.13. The largest value, 63, gives
        // .73 and cannot carry into the next octet.
        d.sender = htonl(ntohl(kFirstSenderAddress) + (flags >> 2));
        out.push_back(std::move(d));
        at += length;
    }
    return out;
}

Session::Session(std::vector<Datagram> datagrams)
{
    // Drops the clock, counters and leftover datagrams of the previous input. It would do the same
    // to a session still alive on this thread, so there must be one at a time.
    state = State();
    state.queue.assign(datagrams.begin(), datagrams.end());
    state.active = true;
}

Session::~Session()
{
    state.active = false;
}

size_t Session::DatagramsSent() const
{
    return state.sent;
}

size_t Session::DatagramsLeft() const
{
    return state.queue.size();
}

void QuietStdout()
{
    if (!std::freopen("/dev/null", "w", stdout))
        std::perror("freopen");
}

}  // namespace fakenet

using fakenet::IsFake;
using fakenet::state;

extern "C" {

int __wrap_socket(int domain, int type, int protocol)
{
    if (!state.active)
        return __real_socket(domain, type, protocol);
    // Every socket opened during a session is fake, whatever its domain or type.
    return state.nextFd++;
}

int __wrap_bind(int fd, const sockaddr* addr, socklen_t len)
{
    if (!IsFake(fd))
        return __real_bind(fd, addr, len);
    // Reads the address as IPv4 and ignores the port; __wrap_getsockname reports 40000 whatever
    // was asked for.
    state.boundAddress = reinterpret_cast<const sockaddr_in*>(addr)->sin_addr.s_addr;
    return 0;
}

int __wrap_getsockname(int fd, sockaddr* addr, socklen_t* len)
{
    if (!IsFake(fd))
        return __real_getsockname(fd, addr, len);
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = state.boundAddress;
    bound.sin_port = htons(40000);
    std::memcpy(addr, &bound, std::min<size_t>(*len, sizeof bound));
    *len = sizeof bound;
    return 0;
}

int __wrap_setsockopt(int fd, int level, int name, const void* value, socklen_t len)
{
    if (!IsFake(fd))
        return __real_setsockopt(fd, level, name, value, len);
    return 0;
}

ssize_t __wrap_sendto(int fd, const void* buf, size_t len, int flags, const sockaddr* to,
                      socklen_t tolen)
{
    if (!IsFake(fd))
        return __real_sendto(fd, buf, len, flags, to, tolen);
    ++state.sent;
    return static_cast<ssize_t>(len);
}

ssize_t __wrap_sendmsg(int fd, const msghdr* message, int flags)
{
    if (!IsFake(fd))
        return __real_sendmsg(fd, message, flags);
    ++state.sent;
    // The caller expects the total over all pieces: buffers of 28 and 100 bytes return 128.
    size_t length = 0;
    for (size_t i = 0; i < message->msg_iovlen; ++i)
        length += message->msg_iov[i].iov_len;
    return static_cast<ssize_t>(length);
}

ssize_t __wrap_recvfrom(int fd, void* buf, size_t len, int flags, sockaddr* from,
                        socklen_t* fromlen)
{
    if (!IsFake(fd))
        return __real_recvfrom(fd, buf, len, flags, from, fromlen);
    // An empty queue fails even for a blocking read, since nothing could ever arrive to end the
    // wait. A blocking read also takes a datagram that has a silence before it, without moving the
    // clock.
    if (state.queue.empty() || ((flags & MSG_DONTWAIT) && !fakenet::Queued())) {
        errno = EAGAIN;
        return -1;
    }
    return static_cast<ssize_t>(fakenet::TakeNext(buf, len, from, fromlen));
}

// Like the kernel's: the first datagram (waited for unless MSG_DONTWAIT),
// then whatever is queued behind it, one datagram per message.
int __wrap_recvmmsg(int fd, mmsghdr* messages, unsigned int count, int flags, timespec* timeout)
{
    if (!IsFake(fd))
        return __real_recvmmsg(fd, messages, count, flags, timeout);
    if (count == 0 || state.queue.empty() || ((flags & MSG_DONTWAIT) && !fakenet::Queued())) {
        errno = EAGAIN;
        return -1;
    }
    unsigned int taken = 0;
    // The first datagram was checked above and may follow a silence if the caller could wait;
    // later ones may not. With A, B and a C marked silent, room for eight messages still returns
    // 2.
    do {
        msghdr& header = messages[taken].msg_hdr;
        // Only the first buffer of a message is filled.
        size_t room = header.msg_iovlen > 0 ? header.msg_iov[0].iov_len : 0;
        void* into = header.msg_iovlen > 0 ? header.msg_iov[0].iov_base : nullptr;
        messages[taken].msg_len = static_cast<unsigned int>(fakenet::TakeNext(
            into, room, static_cast<sockaddr*>(header.msg_name), &header.msg_namelen));
        header.msg_controllen = 0;  // no arrival interface: the fake has none
        ++taken;
    } while (taken < count && fakenet::Queued());
    return static_cast<int>(taken);
}

int __wrap_ppoll(pollfd* fds, nfds_t n, const timespec* timeout, const sigset_t* mask)
{
    // Only a poll on a single fake socket is simulated.
    if (n != 1 || !IsFake(fds[0].fd))
        return __real_ppoll(fds, n, timeout, mask);
    if (!state.queue.empty() && !state.queue.front().silenceBefore) {
        fds[0].revents = POLLIN;
        // Lets deadlines pass even when datagrams come without a break: 1000 of them take one
        // millisecond.
        state.nowNs += 1000;  // a microsecond per datagram
        return 1;
    }
    // One timed-out poll uses up the silence. Without this the datagram would never become ready
    // and a polling loop could not get past it.
    if (!state.queue.empty())
        state.queue.front().silenceBefore = false;
    fds[0].revents = 0;
    // Moves by the caller's own timeout, so a 250 ms poll costs 250 ms of fake time. With no
    // timeout given, the poll returns 0 and the clock stands still.
    if (timeout)
        state.nowNs += timeout->tv_sec * 1000000000LL + timeout->tv_nsec;
    return 0;
}

int __wrap_close(int fd)
{
    if (!IsFake(fd))
        return __real_close(fd);
    return 0;
}

int __wrap_clock_gettime(clockid_t clock, timespec* ts)
{
    // Other clocks, such as the wall clock, stay real even during a session.
    if (!state.active || clock != CLOCK_MONOTONIC)
        return __real_clock_gettime(clock, ts);
    ts->tv_sec = state.nowNs / 1000000000LL;
    ts->tv_nsec = state.nowNs % 1000000000LL;
    return 0;
}

int __wrap_getifaddrs(ifaddrs** list)
{
    if (!state.active)
        return __real_getifaddrs(list);
    // One allocation holds both list nodes, their addresses and the name, so the caller's single
    // freeifaddrs call releases it all.
    auto* fake = new fakenet::FakeInterfaces();
    fake->linkAddr.sll_family = AF_PACKET;
    fake->linkAddr.sll_halen = 6;
    const unsigned char mac[6] = {0x02, 0, 0, 0, 0, 0xAA};
    std::memcpy(fake->linkAddr.sll_addr, mac, sizeof mac);
    fake->addr.sin_family = fake->mask.sin_family = fake->broadcast.sin_family = AF_INET;
    fake->addr.sin_addr.s_addr = fakenet::kHostAddress;
    fake->mask.sin_addr.s_addr = htonl(0xFFFFFF00);
    fake->broadcast.sin_addr.s_addr = htonl(ntohl(fakenet::kHostAddress) | 0xFF);

    fake->link.ifa_name = fake->inet.ifa_name = fake->name;
    fake->link.ifa_flags = fake->inet.ifa_flags = IFF_UP | IFF_BROADCAST;
    fake->link.ifa_addr = reinterpret_cast<sockaddr*>(&fake->linkAddr);
    // The hardware address comes first, then the IPv4 one under the same name. The second node's
    // next pointer stays null and ends the list.
    fake->link.ifa_next = &fake->inet;
    fake->inet.ifa_addr = reinterpret_cast<sockaddr*>(&fake->addr);
    fake->inet.ifa_netmask = reinterpret_cast<sockaddr*>(&fake->mask);
    fake->inet.ifa_broadaddr = reinterpret_cast<sockaddr*>(&fake->broadcast);
    static_assert(offsetof(fakenet::FakeInterfaces, link) == 0, "the list starts the record");
    *list = &fake->link;
    return 0;
}

void __wrap_freeifaddrs(ifaddrs* list)
{
    // Decides by the state now, not by where the list came from, so a list must be freed in the
    // same session that fetched it, or outside one if it was fetched outside.
    if (!state.active) {
        __real_freeifaddrs(list);
        return;
    }
    delete reinterpret_cast<fakenet::FakeInterfaces*>(list);
}

}  // extern "C"
