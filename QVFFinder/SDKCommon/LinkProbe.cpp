// The link probe: one empty datagram to the discard port, then the
// neighbour table, until someone answers or the wait is over.
#include "LinkProbe.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "BCCommon.h"
#include "BCModule.h"

namespace {

constexpr uint16_t kDiscardPort = 9;
constexpr unsigned kCompleteEntry = 0x2;  // ATF_COM: the table holds a hardware address
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Whether the kernel's neighbour table holds a hardware address for the
// address on that interface.
bool Resolved(const std::string& address, const std::string& interfaceName)
{
    std::ifstream table("/proc/net/arp");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string ip, type, flags, hardware, mask, device;
        fields >> ip >> type >> flags >> hardware >> mask >> device;
        if (fields && ip == address && device == interfaceName &&
            (std::stoul(flags, nullptr, 16) & kCompleteEntry))
            return true;
    }
    return false;
}

}  // namespace

bool LinkProbe::Answers(uint32_t address, unsigned ifIndex)
{
    char name[IF_NAMESIZE] = {};
    if (!if_indextoname(ifIndex, name))
        return false;
    const std::string text = inet_ltoa(address);
    if (Resolved(text, name))
        return true;

    // Sent through the transport, so it leaves through the adapter asked.
    CBCModule module;
    if (module.Create(nullptr, 0, 1) != 0)
        return false;
    module.SetSendInterface(ifIndex);
    unsigned char nothing = 0;
    unsigned int to = address;
    module.Send(&nothing, 0, &to, kDiscardPort, 0);
    module.Destroy();

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollInterval);
        if (Resolved(text, name))
            return true;
    }
    return false;
}
