// One IPv4 UDP socket for one exchange: bind, broadcast, and collect what
// comes back until an idle limit runs out.
#pragma once

#include <netinet/in.h>

#include <cstdint>

// Per-datagram handler of a receive with callback. Returns non-zero to count
// the datagram.
typedef int (*ReceiveCallback)(void* userData, unsigned char* data, unsigned long length,
                               sockaddr_in* sender, uint32_t* localAddress);

class CBCModule {
public:
    static constexpr unsigned long kNoTimeLimit = 0xFFFFFFFFUL;
    static constexpr unsigned long kReceiveAreaSize = 65536;

    CBCModule() = default;
    virtual ~CBCModule();

    CBCModule(const CBCModule&) = delete;
    CBCModule& operator=(const CBCModule&) = delete;

    int Create(unsigned int* localAddr, unsigned short port, int noBroadcast);
    int Send(unsigned char* data, unsigned long length, unsigned int* destAddr, unsigned short port,
             int freshSocket);
    int Receive(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen,
                unsigned int* senderAddr, ReceiveCallback callback, void* userData);
    int ReceiveWSSI(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen);
    void Destroy();

    // Asks the kernel for a receive buffer of at least this many bytes, so a
    // burst of replies is queued rather than dropped. Returns 0 on success.
    int SetReceiveBufferSize(int bytes);

    // The longest a receive with this idle limit lasts, whatever arrives
    // (0: no limit).
    static unsigned long long LongestReceiveMs(unsigned long timeoutMs);

    unsigned short BoundPort() const { return boundPort; }
    uint32_t LocalAddress() const { return localAddress; }

private:
    struct ReceiveRules;
    static const ReceiveRules kReceiveRules;
    static const ReceiveRules kReceiveWSSIRules;
    static unsigned long long LongestReceiveMs(const ReceiveRules& rules, unsigned long timeoutMs);
    int ReceiveLoop(const ReceiveRules& rules, unsigned long timeoutMs, unsigned char* outBuf,
                    unsigned long outLen, unsigned int* senderAddr, ReceiveCallback callback,
                    void* userData);

    int stopRequested = 0;
    int socketFd = -1;
    uint16_t boundPort = 0;
    uint32_t localAddress = 0;
};
