// Address arithmetic, the host's addresses from the system's list, and the
// two judgements made from them.
#include "Ipv4.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "FixedText.h"

// Converts IPv4 addresses between text and numbers, lists the host's own, and tests a camera's
// address against them. The list from HostAddresses is what WhyNoCameraCanHave and ReachOf take as
// `host`: the first explains a refusal in words, the second sorts an address into a Reach. Both
// ask SpecialBlock before they apply a subnet mask. Outside the system calls numbers stay in host
// byte order, so masks and shifts work on them directly.
std::optional<uint32_t> ParseIpv4(const std::string& text)
{
    in_addr address{};
    // inet_pton takes exactly four decimal octets, unlike inet_addr.
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

std::string Ipv4Text(uint32_t value)
{
    const in_addr address{htonl(value)};
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// When getifaddrs fails the result is empty, and the judgements below then find no address of the
// host's own.
std::vector<HostAddress> HostAddresses()
{
    std::vector<HostAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An entry may have no address at all.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        // The name is copied into a std::string because ifa_name is gone after freeifaddrs.
        addresses.push_back({ntohl(address->sin_addr.s_addr), entry->ifa_name});
    }
    freeifaddrs(list);
    return addresses;
}

namespace {

// Counts the leading one bits, so 0xFFFFFF00 gives 24. For 0xFFFFFFFF the bit is shifted out to 0
// after 32 steps, which ends the loop.
int PrefixLength(uint32_t mask)
{
    int length = 0;
    for (uint32_t bit = 0x80000000u; bit != 0 && (mask & bit) != 0; bit >>= 1)
        ++length;
    return length;
}

// 0.0.0.0/8, loopback, multicast and the reserved block up to 255.255.255.255.
const char* SpecialBlock(uint32_t address)
{
    const uint32_t first = address >> 24;
    if (address == 0)
        return "0.0.0.0, which stands for no address";
    if (first == 0)
        return "an address of the block 0.0.0.0/8, which no device may have";
    if (first == 127)
        return "a loopback address, which never leaves a device";
    if (first >= 224 && first < 240)
        return "a multicast address";
    if (first >= 240)
        return address == 0xFFFFFFFFu ? "the broadcast address of every network"
                                      : "a reserved address (240.0.0.0/4)";
    return nullptr;
}

}  // namespace

std::string WhyNoCameraCanHave(uint32_t address, uint32_t mask,
                               const std::vector<HostAddress>& host)
{
    if (const char* block = SpecialBlock(address))
        return block;
    // A /24 mask leaves 0xFF here, a /31 leaves 1 and a /32 leaves 0.
    const uint32_t hostBits = ~mask;
    // A /31 or /32 network has no network or broadcast address of its own.
    if (hostBits > 1) {
        const std::string network =
            Ipv4Text(address & mask) + "/" + std::to_string(PrefixLength(mask));
        if ((address & hostBits) == 0)
            return "the network address of " + network;
        if ((address & hostBits) == hostBits)
            return "the broadcast address of " + network;
    }
    for (const HostAddress& own : host)
        if (own.address == address)
            return "an address of this host (" + own.adapter + ")";
    return "";
}

// The order of the tests decides the answer: an address of this host is reported as such even if
// it also lies outside the adapter's network, and sharing counts only once nothing else is wrong.
Reach ReachOf(const std::string& cameraAddress, const _QVFAdapterInfo* adapter,
              bool sharedWithCamera, const std::vector<HostAddress>& host)
{
    const auto address = ParseIpv4(cameraAddress);
    if (!address || *address == 0)
        return Reach::NoAddress;
    if (SpecialBlock(*address))
        return Reach::Unusable;
    for (const HostAddress& own : host)
        if (own.address == *address)
            return Reach::HostsOwnAddress;
    const auto adapterAddress =
        adapter ? ParseIpv4(FieldText(adapter->ipAddress)) : std::nullopt;
    const auto mask = adapter ? ParseIpv4(FieldText(adapter->subnetMask)) : std::nullopt;
    if (adapterAddress && mask && *adapterAddress != 0) {
        if ((*address & *mask) != (*adapterAddress & *mask))
            return Reach::OtherNetwork;
        const uint32_t hostBits = ~*mask;
        if (hostBits > 1 && ((*address & hostBits) == 0 || (*address & hostBits) == hostBits))
            return Reach::Unusable;
    }
    return sharedWithCamera ? Reach::SharedWithCamera : Reach::Reachable;
}

const char* ReachName(Reach reach)
{
    switch (reach) {
    case Reach::Reachable: return "reachable";
    case Reach::NoAddress: return "no-address";
    case Reach::Unusable: return "unusable";
    case Reach::HostsOwnAddress: return "host-address";
    case Reach::OtherNetwork: return "other-network";
    case Reach::SharedWithCamera: return "shared-with-camera";
    }
    // Reached only by a value that is none of the enumerators.
    return "reachable";
}
