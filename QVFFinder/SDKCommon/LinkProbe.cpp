// The link probe: one empty datagram to the discard port of each address,
// then the neighbour table, until each has answered or the wait is over.
#include "LinkProbe.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "BCCommon.h"
#include "BCModule.h"

namespace {

constexpr uint16_t kDiscardPort = 9;
constexpr unsigned kCompleteEntry = 0x2;  // ATF_COM: the table holds a hardware address
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The addresses the kernel's neighbour table holds a hardware address for
// on that interface.
std::set<std::string> Resolved(const std::string& interfaceName)
{
    std::set<std::string> resolved;
    std::ifstream table("/proc/net/arp");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string ip, type, flags, hardware, mask, device;
        fields >> ip >> type >> flags >> hardware >> mask >> device;
        if (fields && device == interfaceName && (std::stoul(flags, nullptr, 16) & kCompleteEntry))
            resolved.insert(ip);
    }
    return resolved;
}

}  // namespace

std::vector<bool> LinkProbe::Answers(const std::vector<uint32_t>& addresses, unsigned ifIndex)
{
    std::vector<bool> answered(addresses.size(), false);
    char name[IF_NAMESIZE] = {};
    if (addresses.empty() || !if_indextoname(ifIndex, name))
        return answered;
    std::vector<std::string> texts;
    for (uint32_t address : addresses)
        texts.push_back(inet_ltoa(address));

    auto take = [&](const std::set<std::string>& resolved) {
        for (size_t i = 0; i < texts.size(); ++i)
            answered[i] = answered[i] || resolved.count(texts[i]) != 0;
        return std::all_of(answered.begin(), answered.end(), [](bool a) { return a; });
    };
    if (take(Resolved(name)))
        return answered;

    // Sent through the transport, so they leave through the adapter asked.
    CBCModule module;
    if (module.Create(nullptr, 0, 1) != 0)
        return answered;
    module.SetSendInterface(ifIndex);
    unsigned char nothing = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        unsigned int to = addresses[i];
        if (!answered[i])
            module.Send(&nothing, 0, &to, kDiscardPort, 0);
    }
    module.Destroy();

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollInterval);
        if (take(Resolved(name)))
            break;
    }
    return answered;
}
