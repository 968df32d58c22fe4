// The DHCP server probe's exchange: one DISCOVER out, the first answer in.
#include "DHCPDiscover.h"

#include "BCModule.h"

namespace {

// dnsmasq, which many routers run, first pings the address it means to
// offer and answers a DISCOVER only after about 3 seconds; with the idle
// limit tested once a second, any limit above 3000 ms waits to the fourth
// second, in time for it.
constexpr unsigned long kDHCPWaitMs = 3500;

}  // namespace

int ProbeDHCPServer(unsigned int* intfAddress, const MAC_ADDR& mac, unsigned int* server)
{
    DHCPDiscover discover;
    BuildDHCPDiscover(&discover, mac);

    CBCModule module;
    module.Create(intfAddress, kDHCPClientPort, 0);
    module.Send(reinterpret_cast<unsigned char*>(&discover), sizeof discover, nullptr,
                kDHCPServerPort, 0);
    unsigned char answer[1024];
    int received = module.Receive(kDHCPWaitMs, answer, sizeof answer, server, nullptr, nullptr);
    module.Destroy();
    return received;
}
