// The DHCP server probe's exchange: one DISCOVER out, the first answer in.
#include "DHCPDiscover.h"

#include <cerrno>
#include <cstring>

#include "BCModule.h"
#include "Diagnostics.h"

namespace {

// dnsmasq, which many routers run, first pings the address it means to
// offer and answers a DISCOVER only after about 3 seconds; with the idle
// limit tested once a second, any limit above 3000 ms waits to the fourth
// second, in time for it. Other datagrams pass as silence.
constexpr unsigned long kDHCPWaitMs = 3500;
constexpr uint8_t kBootReply = 2;
constexpr size_t kFixedPartSize = offsetof(DHCPDiscover, options);  // up to the magic cookie

struct Probe {
    unsigned ifIndex;
    MAC_ADDR mac;
    uint32_t server = 0;
};

int TakeAnswer(void* userData, unsigned char* data, unsigned long length, sockaddr_in* sender,
               uint32_t* /*localAddress*/, unsigned arrival)
{
    Probe& probe = *static_cast<Probe*>(userData);
    if ((arrival != 0 && arrival != probe.ifIndex) ||
        !IsAnswerToDiscover(data, length, probe.mac))
        return 0;
    probe.server = sender->sin_addr.s_addr;
    return kDatagramCounted | kDatagramEndsReceive;
}

}  // namespace

bool IsAnswerToDiscover(const unsigned char* datagram, size_t length, const MAC_ADDR& mac)
{
    if (length < kFixedPartSize)
        return false;
    DHCPDiscover request;
    BuildDHCPDiscover(&request, mac);
    DHCPDiscover answer = {};
    std::memcpy(&answer, datagram, kFixedPartSize);
    return answer.op == kBootReply &&
           std::memcmp(answer.xid, request.xid, sizeof answer.xid) == 0 &&
           std::memcmp(answer.chaddr, request.chaddr, sizeof answer.chaddr) == 0 &&
           std::memcmp(answer.magicCookie, request.magicCookie, sizeof answer.magicCookie) == 0;
}

DHCPProbeResult ProbeDHCPServer(unsigned ifIndex, const MAC_ADDR& mac, uint32_t* server)
{
    DHCPDiscover discover;
    BuildDHCPDiscover(&discover, mac);

    // Bound to the any-address, as the answer comes by broadcast, and
    // sharing the port the way DHCP clients hold it.
    CBCModule module;
    module.ShareBoundPort();
    if (module.Create(nullptr, kDHCPClientPort, 0) != 0) {
        const int error = module.LastError();
        Diagnose("The DHCP probe cannot listen on port %u: %s%s\n", kDHCPClientPort,
                 std::strerror(error),
                 error == EACCES ? " (it needs root, or the capability CAP_NET_BIND_SERVICE)" : "");
        return DHCPProbeResult::CannotListen;
    }
    module.RecordArrivalInterface();
    module.SetSendInterface(ifIndex);
    if (module.Send(reinterpret_cast<unsigned char*>(&discover), sizeof discover, nullptr,
                    kDHCPServerPort, 0) < 0) {
        Diagnose("The DHCP probe could not send its request: %s\n",
                 std::strerror(module.LastError()));
        return DHCPProbeResult::CannotSend;
    }
    Probe probe{ifIndex, mac};
    module.Receive(kDHCPWaitMs, nullptr, 0, nullptr, &TakeAnswer, &probe);
    module.Destroy();
    if (probe.server == 0)
        return DHCPProbeResult::NoAnswer;
    *server = probe.server;
    return DHCPProbeResult::Answered;
}
