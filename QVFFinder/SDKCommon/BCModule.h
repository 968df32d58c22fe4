// One IPv4 UDP socket for one exchange (with sockets joined to it on its
// port where a burst needs more receive buffer): bind, broadcast, and
// collect what comes back until an idle limit runs out.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "ReceiveGroup.h"

class DatagramSource;

// Per-datagram handler of a receive with callback. Returns 0 to ignore the
// datagram, and otherwise kDatagramCounted to count it for the receive's
// result, with the flags below added as the datagram deserves.
// `arrival` is the index of the interface the datagram came in on, where the
// module records it (RecordArrivalInterface), else 0.
typedef int (*ReceiveCallback)(void* userData, unsigned char* data, unsigned long length,
                               sockaddr_in* sender, uint32_t* localAddress, unsigned arrival);

constexpr int kDatagramCounted = 1;
// An answer the receive waits for: it restarts the idle limit. Anything
// else passes as silence, so a stream of it cannot hold the receive open.
constexpr int kDatagramRestartsIdleLimit = 2;
// The answer the receive was for: it ends at once.
constexpr int kDatagramEndsReceive = 4;

class CBCModule {
public:
    static constexpr unsigned long kNoTimeLimit = 0xFFFFFFFFUL;
    static constexpr unsigned long kReceiveAreaSize = 65536;
    // A gathering receive that has taken exactly this many bytes is
    // complete, whatever room is left.
    static constexpr unsigned long kCompleteAtBytes = 106;

    CBCModule() = default;
    virtual ~CBCModule();

    CBCModule(const CBCModule&) = delete;
    CBCModule& operator=(const CBCModule&) = delete;

    int Create(unsigned int* localAddr, unsigned short port, int noBroadcast);
    int Send(unsigned char* data, unsigned long length, unsigned int* destAddr, unsigned short port,
             int freshSocket);
    int Receive(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen,
                unsigned int* senderAddr, ReceiveCallback callback, void* userData);
    // Named by the design, not on the call path: gathers a reply spread over datagrams.
    int ReceiveWSSI(unsigned long timeoutMs, unsigned char* outBuf, unsigned long outLen);
    void Destroy();

    // Asks the kernel for a receive buffer of at least this many bytes, so a
    // burst of replies is queued rather than dropped. Returns 0 on success.
    int SetReceiveBufferSize(int bytes);
    // The same, and where the system grants less per socket, more sockets
    // join this one on its port until their buffers make up the bytes
    // asked for; a receive with a callback then reads them all, in the
    // order the datagrams arrived. The group shares broadcasts by a key, a
    // 32-bit word of each datagram at `broadcastKeyAt` that differs from
    // sender to sender. Returns 0 on success.
    int SpreadReceiveBuffer(int bytes, unsigned broadcastKeyAt);
    // The sockets a receive with a callback reads: 1, those of the group
    // made by SpreadReceiveBuffer, or 0 without a socket.
    int ReceiveSockets() const;
    // The datagrams the kernel dropped since Create because the receive
    // buffers were full: of the one socket, or of the whole group.
    unsigned long long LostDatagrams() const;

    // The longest a receive with this idle limit lasts, whatever arrives
    // (0: no limit): twice what it lasts when nothing arrives.
    static unsigned long long LongestReceiveMs(unsigned long timeoutMs);
    // Lets the next Create bind a port other sockets hold too, as DHCP
    // clients share theirs (SO_REUSEADDR).
    void ShareBoundPort() { shareBoundPort = true; }
    // Sends leave through this interface (0: wherever the routes say).
    void SetSendInterface(unsigned ifIndex) { sendInterface = ifIndex; }
    // Has the socket tell, for each datagram handed to a receive callback,
    // the interface it came in on. Returns 0 on success.
    int RecordArrivalInterface();

    // Gives this module's receives a longest time of their own instead
    // (0: the rule above again).
    void SetLongestReceive(unsigned long long milliseconds) { longestReceiveMs = milliseconds; }

    unsigned short BoundPort() const { return boundPort; }
    // The system error number of the last Create or Send that failed.
    int LastError() const { return lastError; }

private:
    struct ReceiveRules;
    static const ReceiveRules kReceiveRules;
    static const ReceiveRules kReceiveWSSIRules;
    static unsigned long long LongestReceiveMs(const ReceiveRules& rules, unsigned long timeoutMs);
    static ssize_t SendThrough(int fd, unsigned char* data, unsigned long length,
                               const sockaddr_in& dest, unsigned ifIndex);
    struct ReceiveCall;
    struct ReceiveProgress;
    class ReceiveClock;
    // What one datagram from another host does to the receive.
    enum class DatagramEffect { RestartsIdleLimit, PassesAsSilence, EndsReceive };
    // How one turn of a receive went: on (the time limits decide), over, or
    // back to the wait at once.
    enum class Turn { GoesOn, Ends, WaitsAgain };
    // A receive: waits, takes each datagram as it comes and judges it,
    // until a datagram, the time limits, a failure or a stop end it.
    int ReceiveLoop(const ReceiveRules& rules, unsigned long timeoutMs, const ReceiveCall& call);
    unsigned long long LongestOf(const ReceiveRules& rules, unsigned long timeoutMs) const;
    std::unique_ptr<DatagramSource> ReaderFor(const ReceiveCall& call, unsigned long capacity) const;
    Turn OnSilence(ReceiveClock& clock, unsigned long long now);
    Turn OnWaitFailure(ReceiveProgress& progress);
    Turn OnDatagram(const ReceiveRules& rules, const ReceiveCall& call, DatagramSource& reader,
                    ReceiveProgress& progress, ReceiveClock& clock, unsigned long long now);
    DatagramEffect Judge(const ReceiveRules& rules, const ReceiveCall& call,
                         ReceiveProgress& progress, unsigned char* datagram, unsigned long length,
                         sockaddr_in& sender, unsigned arrival);

    int stopRequested = 0;
    int socketFd = -1;
    uint16_t boundPort = 0;
    uint32_t localAddress = 0;
    unsigned long long longestReceiveMs = 0;
    unsigned sendInterface = 0;
    bool shareBoundPort = false;
    bool recordArrival = false;
    ReceiveGroup group;
    int lastError = 0;
};
