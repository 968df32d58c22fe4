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

    unsigned short BoundPort() const { return boundPort; }
    uint32_t LocalAddress() const { return localAddress; }

private:
    struct ReceiveRules;
    int ReceiveLoop(const ReceiveRules& rules, unsigned long timeoutMs, unsigned char* outBuf,
                    unsigned long outLen, unsigned int* senderAddr, ReceiveCallback callback,
                    void* userData);

    int stopRequested = 0;
    int socketFd = -1;
    uint16_t boundPort = 0;
    uint32_t localAddress = 0;
};
