#include "BCModule.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "ByteOrder.h"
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

}  // namespace

// How a receive differs between the ordinary and the multi-datagram form.
struct CBCModule::ReceiveRules {
    timespec idleWake;            // longest single wait for the socket
    bool completeOnBodyLength;    // also complete when the first header's body has arrived
};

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

    int rc = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    if (rc != 0) {
        printf("socket bind error: %d!, errno = %d\n", rc, errno);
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
    printf("Real binding addr and port: %s, %u\n", inet_ntoa(bound.sin_addr), boundPort);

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

    ssize_t sent = sendto(fd, data, length, 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest);
    int result = static_cast<int>(sent);
    if (result < 0)
        printf("sendto iRet = %d, errno = %d\n", result, errno);

    if (oneShotFd != -1)
        close(oneShotFd);
    return result;
}

int CBCModule::Receive(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen,
                       unsigned int* senderAddr, ReceiveCallback callback, void* userData)
{
    static const ReceiveRules rules = {{1, 0}, false};
    return ReceiveLoop(rules, timeoutMs, outBuf, outLen, senderAddr, callback, userData);
}

int CBCModule::ReceiveWSSI(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen)
{
    static const ReceiveRules rules = {{3, 500 * 1000}, true};
    return ReceiveLoop(rules, timeoutMs, outBuf, outLen, nullptr, nullptr, nullptr);
}

int CBCModule::ReceiveLoop(const ReceiveRules& rules, unsigned long timeoutMs,
                           unsigned char* outBuf, unsigned long outLen, unsigned int* senderAddr,
                           ReceiveCallback callback, void* userData)
{
    if (socketFd == -1)
        return -1;

    // The receive area is 64 KiB; a larger outLen would let datagrams run
    // past it, so the capacity never exceeds the area.
    unsigned long capacity = outLen != 0 ? outLen : kReceiveAreaSize;
    if (capacity > kReceiveAreaSize)
        capacity = kReceiveAreaSize;
    std::vector<unsigned char> area(kReceiveAreaSize, 0);

    unsigned long long start = NowMs();
    stopRequested = 0;
    int result = 0;
    unsigned long gathered = 0;
    unsigned long long lastIdle = 0;
    bool senderTaken = false;
    const bool gathering = callback == nullptr;

    for (;;) {
        // poll() rather than select(): a fixed-size descriptor set cannot
        // hold descriptor numbers past 1024.
        pollfd pfd = {socketFd, POLLIN | POLLPRI, 0};
        int ready = ppoll(&pfd, 1, &rules.idleWake, nullptr);
        // A signal handled elsewhere in the process is no failure of the
        // socket; wait again.
        if (ready < 0 && errno == EINTR)
            continue;

        if (ready == 0) {
            unsigned long long now = NowMs();
            if (stopRequested) {
                fprintf(stderr, "Socket receiving data has been terminated\n");
                break;
            }
            lastIdle = now - start;
        } else if (ready < 0) {
            printf("select socket errno = %d\n", errno);
            result = -1;
            break;
        } else {
            sockaddr_in sender;
            socklen_t senderLen = sizeof sender;
            std::memset(&sender, 0, sizeof sender);
            unsigned char* into = gathering ? area.data() + gathered : area.data();
            ssize_t got = recvfrom(socketFd, into, capacity, 0,
                                   reinterpret_cast<sockaddr*>(&sender), &senderLen);
            if (got < 0) {
                printf("socket recv error! GetLastError()=%d\n", errno);
                result = -1;
                break;
            }
            unsigned long length = static_cast<unsigned long>(got);

            if (sender.sin_addr.s_addr != localAddress) {
                if (senderAddr && !senderTaken)
                    *senderAddr = sender.sin_addr.s_addr;
                senderTaken = true;

                // With a callback, only a datagram it counts restarts the idle
                // limit, so a stream of rejected ones cannot hold the receive open.
                bool counted = true;
                if (!gathering) {
                    counted = callback(userData, area.data(), length, &sender, &localAddress) != 0;
                    if (counted)
                        ++result;
                } else {
                    gathered += length;
                    capacity -= length;
                    bool complete = false;
                    if (rules.completeOnBodyLength && gathered >= LANDAP_HEADER_SIZE &&
                        gathered - LANDAP_HEADER_SIZE == le::load16(area.data() + 20))
                        complete = true;
                    if (capacity == 0 || gathered == 106)
                        complete = true;
                    if (complete) {
                        result = outLen != 0 ? static_cast<int>(outLen) : -2;
                        break;
                    }
                }
                if (counted && timeoutMs != kNoTimeLimit)
                    start = NowMs();
                // A rejected datagram is silence as far as the limit goes, and
                // a stream of them leaves no idle wake-up to notice it by.
                if (!counted)
                    lastIdle = NowMs() - start;
            }
        }

        if (timeoutMs == kNoTimeLimit)
            continue;
        unsigned long long idle = lastIdle == 0 ? 1 : lastIdle;
        if (idle >= timeoutMs)
            break;
    }

    if (outBuf) {
        unsigned long copied = gathered < outLen ? gathered : outLen;
        std::memcpy(outBuf, area.data(), copied);
        return static_cast<int>(copied);
    }
    return result;
}

void CBCModule::Destroy()
{
    if (socketFd != -1)
        close(socketFd);
    socketFd = -1;
    boundPort = 0;
}
