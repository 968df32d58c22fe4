// The transport: one UDP socket per exchange, its sends and its receives.
#include "BCModule.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "ByteOrder.h"
#include "DatagramReaders.h"
#include "Diagnostics.h"
#include "LANDAPPacket.h"

namespace {

// Milliseconds of a clock that never jumps, so a changed wall clock cannot
// stretch or cut an idle limit.
unsigned long long NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000ULL + ts.tv_nsec / 1000000;
}

unsigned long long MicrosecondsOf(const timespec& span)
{
    return static_cast<unsigned long long>(span.tv_sec) * 1000000ULL +
           static_cast<unsigned long long>(span.tv_nsec) / 1000;
}

// The wait for the socket: one idle wake-up, or less when the receive's
// deadline comes sooner.
timespec WaitBefore(const timespec& idleWake, bool hasDeadline, unsigned long long deadline)
{
    if (!hasDeadline)
        return idleWake;
    unsigned long long now = NowMs();
    unsigned long long leftMs = deadline > now ? deadline - now : 0;
    if (leftMs * 1000 >= MicrosecondsOf(idleWake))
        return idleWake;
    timespec wait;
    wait.tv_sec = static_cast<time_t>(leftMs / 1000);
    wait.tv_nsec = static_cast<long>(leftMs % 1000) * 1000000L;
    return wait;
}

}  // namespace

// How a receive differs between the ordinary and the multi-datagram form.
struct CBCModule::ReceiveRules {
    timespec idleWake;  // longest single wait for the socket
    // A reply of several datagrams announces its length: the receive is
    // also complete once a header of headerSize bytes and the body length
    // it gives, a 16-bit little-endian field at lengthAt, are in. 0: no
    // such rule.
    unsigned headerSize;
    unsigned lengthAt;
};

const CBCModule::ReceiveRules CBCModule::kReceiveRules = {{1, 0}, 0, 0};
// The length a reply announces is the LANDAP header's body length.
const CBCModule::ReceiveRules CBCModule::kReceiveWSSIRules = {
    {3, 500 * 1000}, LANDAP_HEADER_SIZE, offsetof(LANDAPHeader, bodyLength)};

unsigned long long CBCModule::LongestReceiveMs(const ReceiveRules& rules, unsigned long timeoutMs)
{
    if (timeoutMs == kNoTimeLimit)
        return 0;
    // A receive that hears nothing ends at the first idle wake-up that
    // reaches its limit, the first at the latest.
    const unsigned long long wakeUs = MicrosecondsOf(rules.idleWake);
    const unsigned long long limitUs = static_cast<unsigned long long>(timeoutMs) * 1000;
    unsigned long long wakes = std::max(1ULL, (limitUs + wakeUs - 1) / wakeUs);
    // Twice that leaves room for a reply that comes just before the end
    // and a whole idle limit of waiting after it.
    return 2 * wakes * wakeUs / 1000;
}

unsigned long long CBCModule::LongestReceiveMs(unsigned long timeoutMs)
{
    return LongestReceiveMs(kReceiveRules, timeoutMs);
}

CBCModule::~CBCModule()
{
    Destroy();
}

int CBCModule::Create(unsigned int* localAddr, unsigned short port, int noBroadcast)
{
    if (socketFd != -1)
        return -1;

    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;

    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    if (localAddr) {
        local.sin_addr.s_addr = *localAddr;
        localAddress = *localAddr;
    } else {
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        localAddress = 0;
    }
    local.sin_port = htons(port);

    if (shareBoundPort) {
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    if (rc != 0) {
        lastError = errno;
        Diagnose("socket bind error: %d!, errno = %d\n", rc, lastError);
        close(fd);
        socketFd = -1;
        return -1;
    }
    socketFd = fd;

    sockaddr_in bound;
    socklen_t boundLen = sizeof bound;
    std::memset(&bound, 0, sizeof bound);
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    boundPort = ntohs(bound.sin_port);
    Diagnose("Real binding addr and port: %s, %u\n", inet_ntoa(bound.sin_addr), boundPort);

    if (!noBroadcast) {
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    return 0;
}

int CBCModule::SetReceiveBufferSize(int bytes)
{
    if (socketFd == -1)
        return -1;
    // A privileged process may go past the system's limit; others get as
    // much of it as the limit allows.
    if (setsockopt(socketFd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0)
        return 0;
    return setsockopt(socketFd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

int CBCModule::SpreadReceiveBuffer(int bytes, unsigned broadcastKeyAt)
{
    if (SetReceiveBufferSize(bytes) != 0)
        return -1;
    int granted = 0;
    socklen_t length = sizeof granted;
    getsockopt(socketFd, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    group.Join(socketFd, bytes, granted, {broadcastKeyAt});
    if (recordArrival)
        group.SetOption(IPPROTO_IP, IP_PKTINFO, 1);
    return 0;
}

int CBCModule::ReceiveSockets() const
{
    if (socketFd == -1)
        return 0;
    return group.Sockets().empty() ? 1 : static_cast<int>(group.Sockets().size());
}

unsigned long long CBCModule::LostDatagrams() const
{
    if (socketFd == -1)
        return 0;
    return group.Sockets().empty() ? ReceiveGroup::Drops(socketFd) : group.LostDatagrams();
}

int CBCModule::Send(unsigned char* data, unsigned long length, unsigned int* destAddr,
                    unsigned short port, int freshSocket)
{
    int fd = socketFd;
    int oneShotFd = -1;
    if (fd == -1 || freshSocket) {
        oneShotFd = socket(AF_INET, SOCK_DGRAM, 0);
        fd = oneShotFd;
    }

    sockaddr_in dest;
    std::memset(&dest, 0, sizeof dest);
    dest.sin_family = AF_INET;
    dest.sin_addr.s_addr = destAddr ? *destAddr : inet_addr("255.255.255.255");
    dest.sin_port = htons(port != 0 ? port : boundPort);

    ssize_t sent = sendInterface != 0 && fd == socketFd
                       ? SendThrough(fd, data, length, dest, sendInterface)
                       : sendto(fd, data, length, 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest);
    int result = static_cast<int>(sent);
    if (result < 0) {
        lastError = errno;
        Diagnose("sendto iRet = %d, errno = %d\n", result, lastError);
    }

    if (oneShotFd != -1)
        close(oneShotFd);
    return result;
}

ssize_t CBCModule::SendThrough(int fd, unsigned char* data, unsigned long length,
                               const sockaddr_in& dest, unsigned ifIndex)
{
    // The interface is named in the datagram's own control message, so a
    // broadcast leaves through it even where no route leads there.
    iovec payload = {data, length};
    union {
        cmsghdr header;
        unsigned char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
    } control;
    std::memset(&control, 0, sizeof control);
    msghdr message = {};
    message.msg_name = const_cast<sockaddr_in*>(&dest);
    message.msg_namelen = sizeof dest;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    message.msg_controllen = sizeof control.bytes;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info = {};
    info.ipi_ifindex = static_cast<int>(ifIndex);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    return sendmsg(fd, &message, 0);
}

int CBCModule::RecordArrivalInterface()
{
    if (socketFd == -1)
        return -1;
    int on = 1;
    recordArrival = true;
    group.SetOption(IPPROTO_IP, IP_PKTINFO, on);
    return setsockopt(socketFd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
}

// What the caller of a receive asked for.
struct CBCModule::ReceiveCall {
    unsigned char* outBuf;
    unsigned long outLen;
    unsigned int* senderAddr;
    ReceiveCallback callback;  // none: the datagrams are gathered into one reply
    void* userData;
};

// What a receive has taken so far.
struct CBCModule::ReceiveProgress {
    unsigned char* area;         // where datagrams are read
    unsigned long capacity;      // the room left in it
    unsigned long gathered = 0;  // bytes gathered, without a callback
    int result = 0;              // datagrams counted, or the gathered reply's outcome
    bool senderTaken = false;
    // Set once a datagram is taken: the next one is read at once if it is
    // already queued.
    bool mayBeQueued = false;
};

int CBCModule::Receive(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen,
                       unsigned int* senderAddr, ReceiveCallback callback, void* userData)
{
    return ReceiveLoop(kReceiveRules, timeoutMs, {outBuf, outLen, senderAddr, callback, userData});
}

int CBCModule::ReceiveWSSI(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen)
{
    return ReceiveLoop(kReceiveWSSIRules, timeoutMs, {outBuf, outLen, nullptr, nullptr, nullptr});
}

// Datagrams from the module's own address are ignored; with a callback,
// only those it calls answers restart the idle limit.
CBCModule::DatagramEffect CBCModule::Judge(const ReceiveRules& rules, const ReceiveCall& call,
                                           ReceiveProgress& progress, unsigned char* datagram,
                                           unsigned long length, sockaddr_in& sender,
                                           unsigned arrival)
{
    if (sender.sin_addr.s_addr == localAddress)
        return DatagramEffect::PassesAsSilence;
    if (call.senderAddr && !progress.senderTaken)
        *call.senderAddr = sender.sin_addr.s_addr;
    progress.senderTaken = true;

    if (call.callback) {
        int verdict = call.callback(call.userData, datagram, length, &sender, &localAddress, arrival);
        if (verdict != 0)
            ++progress.result;
        if (verdict & kDatagramEndsReceive)
            return DatagramEffect::EndsReceive;
        return (verdict & kDatagramRestartsIdleLimit) != 0 ? DatagramEffect::RestartsIdleLimit
                                                           : DatagramEffect::PassesAsSilence;
    }
    progress.gathered += length;
    progress.capacity -= length;
    // A gathered reply is complete when the room is used up, at
    // kCompleteAtBytes, or, under a rule of announced lengths, once its
    // header and body are in.
    const bool announcedLengthIn =
        rules.headerSize != 0 && progress.gathered >= rules.headerSize &&
        progress.gathered - rules.headerSize == le::load16(progress.area + rules.lengthAt);
    if (announcedLengthIn || progress.capacity == 0 || progress.gathered == kCompleteAtBytes) {
        progress.result = call.outLen != 0 ? static_cast<int>(call.outLen) : -2;
        return DatagramEffect::EndsReceive;
    }
    return DatagramEffect::RestartsIdleLimit;
}

// The time limits of one receive: the idle limit, which what the receive
// waits for restarts, and the longest it may last whatever arrives.
class CBCModule::ReceiveClock {
public:
    ReceiveClock(unsigned long timeoutMs, unsigned long long longestMs)
        : timeoutMs(timeoutMs), start(NowMs()), longest(longestMs), deadline(start + longestMs)
    {
    }
    // The wait for the socket: one idle wake-up, or less when the deadline
    // comes sooner.
    timespec NextWait(const timespec& idleWake) const
    {
        return WaitBefore(idleWake, longest != 0, deadline);
    }
    // Silence, or a datagram that counts as such, at `now`.
    void Idle(unsigned long long now) { lastIdle = now - start; }
    // What the receive waits for came at `now`.
    void Restart(unsigned long long now)
    {
        if (timeoutMs != kNoTimeLimit)
            start = now;
    }
    // Whether the receive has run out of time at `now`.
    bool Over(unsigned long long now) const
    {
        if (timeoutMs == kNoTimeLimit)
            return false;
        unsigned long long idle = lastIdle == 0 ? 1 : lastIdle;
        return idle >= timeoutMs || now >= deadline;
    }

private:
    const unsigned long timeoutMs;
    unsigned long long start;
    const unsigned long long longest;  // 0: no deadline
    const unsigned long long deadline;
    unsigned long long lastIdle = 0;
};

unsigned long long CBCModule::LongestOf(const ReceiveRules& rules, unsigned long timeoutMs) const
{
    // Each datagram taken restarts the idle limit, so a trickle of them
    // could hold the receive open without end; whatever arrives, it ends
    // once twice the time a receive that hears nothing lasts has passed,
    // or the module's own longest time.
    if (timeoutMs == kNoTimeLimit)
        return 0;
    return longestReceiveMs != 0 ? longestReceiveMs : LongestReceiveMs(rules, timeoutMs);
}

std::unique_ptr<DatagramSource> CBCModule::ReaderFor(const ReceiveCall& call,
                                                     unsigned long capacity) const
{
    // poll() rather than select() in both: a fixed-size descriptor set
    // cannot hold descriptor numbers past 1024.
    const bool gathering = call.callback == nullptr;
    if (!gathering && !group.Sockets().empty())
        return std::unique_ptr<DatagramSource>(new GroupReader(group.Sockets(), capacity));
    return std::unique_ptr<DatagramSource>(new SocketReader(socketFd, capacity, !gathering));
}

int CBCModule::ReceiveLoop(const ReceiveRules& rules, unsigned long timeoutMs,
                           const ReceiveCall& call)
{
    if (socketFd == -1)
        return -1;

    // The receive area is 64 KiB; a larger outLen would let datagrams run
    // past it, so the capacity never exceeds the area.
    unsigned long capacity = call.outLen != 0 ? call.outLen : kReceiveAreaSize;
    if (capacity > kReceiveAreaSize)
        capacity = kReceiveAreaSize;
    // Not cleared: only bytes that a datagram wrote are ever handed on or
    // copied out, and clearing 64 KiB of fresh pages per receive is most of
    // what a directed exchange costs beyond its round trip.
    std::unique_ptr<unsigned char[]> areaBuffer(new unsigned char[kReceiveAreaSize]);
    ReceiveProgress progress{areaBuffer.get(), capacity};
    ReceiveClock clock(timeoutMs, LongestOf(rules, timeoutMs));
    std::unique_ptr<DatagramSource> reader = ReaderFor(call, capacity);
    stopRequested = 0;

    for (;;) {
        int ready = 1;
        if (!progress.mayBeQueued) {
            ready = reader->Wait(clock.NextWait(rules.idleWake));
            // A signal handled elsewhere in the process is no failure of
            // the socket; wait again.
            if (ready < 0 && errno == EINTR)
                continue;
        }
        // One reading of the clock for all that this turn decides.
        const unsigned long long now = NowMs();
        Turn turn = ready == 0  ? OnSilence(clock, now)
                    : ready < 0 ? OnWaitFailure(progress)
                                : OnDatagram(rules, call, *reader, progress, clock, now);
        if (turn == Turn::Ends || (turn == Turn::GoesOn && clock.Over(now)))
            break;
    }

    if (call.outBuf) {
        unsigned long copied = progress.gathered < call.outLen ? progress.gathered : call.outLen;
        std::memcpy(call.outBuf, progress.area, copied);
        return static_cast<int>(copied);
    }
    return progress.result;
}

CBCModule::Turn CBCModule::OnSilence(ReceiveClock& clock, unsigned long long now)
{
    if (stopRequested) {
        DiagnoseError("Socket receiving data has been terminated\n");
        return Turn::Ends;
    }
    clock.Idle(now);
    return Turn::GoesOn;
}

CBCModule::Turn CBCModule::OnWaitFailure(ReceiveProgress& progress)
{
    Diagnose("select socket errno = %d\n", errno);
    progress.result = -1;
    return Turn::Ends;
}

CBCModule::Turn CBCModule::OnDatagram(const ReceiveRules& rules, const ReceiveCall& call,
                                      DatagramSource& reader, ReceiveProgress& progress,
                                      ReceiveClock& clock, unsigned long long now)
{
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof sender);
    unsigned char* datagram = nullptr;
    unsigned arrival = 0;
    const bool gathering = call.callback == nullptr;
    unsigned char* into = gathering ? progress.area + progress.gathered : progress.area;
    ssize_t got = reader.Next(into, progress.capacity, progress.mayBeQueued, &datagram, &sender,
                              &arrival);
    // Only an empty queue sends the receive back to the wait, which would
    // have returned at once anyway.
    if (got < 0 && progress.mayBeQueued && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        progress.mayBeQueued = false;
        return Turn::WaitsAgain;
    }
    progress.mayBeQueued = got >= 0;
    if (got < 0) {
        Diagnose("socket recv error! GetLastError()=%d\n", errno);
        progress.result = -1;
        return Turn::Ends;
    }

    DatagramEffect effect = Judge(rules, call, progress, datagram, static_cast<unsigned long>(got),
                                  sender, arrival);
    if (effect == DatagramEffect::EndsReceive)
        return Turn::Ends;
    // Any other datagram is silence as far as the limit goes, and a stream
    // of them leaves no idle wake-up to notice it by.
    if (effect == DatagramEffect::PassesAsSilence)
        clock.Idle(now);
    else
        clock.Restart(now);
    return Turn::GoesOn;
}

void CBCModule::Destroy()
{
    group.Close();
    recordArrival = false;
    if (socketFd != -1)
        close(socketFd);
    socketFd = -1;
    boundPort = 0;
}
