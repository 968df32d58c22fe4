// The host's network interfaces, read with getifaddrs, and the free
// address suggested next to an adapter's own.
#include "AdapterEnumerator.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BCCommon.h"
#include "Diagnostics.h"

namespace {

// Refresh walks the getifaddrs list once and folds its entries into one heap-allocated
// ADAPTER_INFO per interface name, then fills in missing interface indexes and the default
// gateways. The Find methods turn an address, a name, an interface index or a hardware address
// into a position in that list, and the Get methods copy out the record at a position. Positions
// and record pointers hold only until the next Refresh or Reset. Records keep addresses in network
// order, while SubnetAddresses counts in host order, and Suggestions converts between the two.
// CurrentAdapterState and HostAddresses read the system afresh, without the records.
constexpr int kFieldSize = 64;
constexpr uint32_t kGatewayRoute = 0x0002;  // RTF_GATEWAY

// The gateways of the default routes, by interface name, from the kernel's
// routing table; an interface without one is not listed.
std::vector<std::pair<std::string, uint32_t>> DefaultGateways()
{
    std::vector<std::pair<std::string, uint32_t>> gateways;
    std::ifstream table("/proc/net/route");
    std::string line;
    std::getline(table, line);  // the column names
    // A table that could not be opened fails here as well, so the result is then just empty.
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name;
        uint32_t destination = 0, gateway = 0, flags = 0, mask = 0;
        unsigned long refs, use, metric;
        // The base has to change twice: destination, gateway and flags are hexadecimal, the three
        // counters decimal, the mask hexadecimal again. A row that does not parse to the end
        // leaves the stream failed and is skipped.
        fields >> name >> std::hex >> destination >> gateway >> flags >> std::dec >> refs >> use >>
            metric >> std::hex >> mask;
        // The table gives each address as the 32-bit word a socket address
        // holds, in hexadecimal: network order already.
        if (fields && destination == 0 && mask == 0 && (flags & kGatewayRoute))
            gateways.emplace_back(name, gateway);
    }
    return gateways;
}

}  // namespace

SubnetAddresses::SubnetAddresses(uint32_t own, uint32_t mask,
                                 const std::vector<uint32_t>& passedOver)
    : own_(own), network_(own & mask), broadcast_(own | ~mask), passedOver_(passedOver),
      next_(own), done_(broadcast_ - network_ < 2)  // a /31 or /32 holds no address to give
{
}

bool SubnetAddresses::Next(uint32_t* address)
{
    while (!done_) {
        // Going from the broadcast address to the network address keeps the walk inside the
        // subnet; the own address lies between these bounds, so it is sure to be met again.
        next_ = next_ == broadcast_ ? network_ : next_ + 1;
        if (next_ == own_) {
            done_ = true;  // round the whole subnet
            break;
        }
        if (next_ != network_ && next_ != broadcast_ &&
            std::find(passedOver_.begin(), passedOver_.end(), next_) == passedOver_.end()) {
            *address = next_;
            return true;
        }
    }
    return false;
}

std::string SubnetAddresses::Text() const
{
    int prefix = 32;
    // Each shift takes off one host bit: a difference of 255 takes eight shifts, which gives 32 -
    // 8 = 24.
    for (uint32_t hostBits = broadcast_ - network_; hostBits != 0; hostBits >>= 1)
        --prefix;
    // The string copies the text out of the shared static buffer before another conversion can
    // overwrite it.
    return std::string(inet_ltoa(htonl(network_))) + "/" + std::to_string(prefix);
}

const AdapterAddress* ADAPTER_INFO::AddressFacing(uint32_t other) const
{
    const AdapterAddress* facing = nullptr;
    // In host order the longer of two prefixes is the larger number: 0xFFFFFF00 for a /24 beats
    // 0xFFFF0000 for a /16. Between equal masks the earlier address stays. The result points into
    // `addresses` and must not outlive a change to it.
    for (const AdapterAddress& own : addresses)
        if ((own.address & own.mask) == (other & own.mask) &&
            (!facing || ntohl(own.mask) > ntohl(facing->mask)))
            facing = &own;
    if (!facing && !addresses.empty())
        facing = &addresses.front();
    return facing;
}

SubnetAddresses ADAPTER_INFO::Suggestions(const AdapterAddress& own) const
{
    std::vector<uint32_t> passedOver{ntohl(gateway)};
    for (const AdapterAddress& other : addresses)
        passedOver.push_back(ntohl(other.address));
    return SubnetAddresses(ntohl(own.address), ntohl(own.mask), passedOver);
}

// Only the first obstacle is named, so the order matters: an interface that is down usually lacks
// a carrier too, and "down" is the more useful answer.
std::string AdapterState::Describe(const std::string& knownAs) const
{
    if (name.empty())
        return knownAs.empty() ? "the adapter (interface " + std::to_string(ifIndex) + ") is gone"
                               : "adapter " + knownAs + " is gone";
    const std::string adapter = "adapter " + name;
    if (!up)
        return adapter + " is down";
    if (!carrier)
        return adapter + " has no carrier";
    if (!ipv4)
        return adapter + " has no IPv4 address";
    if (!arp)
        return adapter + " does not ask its link who holds an address (no ARP)";
    return adapter + " is up";
}

AdapterState CurrentAdapterState(unsigned ifIndex)
{
    AdapterState state;
    state.ifIndex = ifIndex;
    char name[IF_NAMESIZE] = {};
    // The name stays empty on this return, which is what Describe takes as a gone adapter.
    if (ifIndex == 0 || !if_indextoname(ifIndex, name))
        return state;
    state.name = name;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return state;
    // An interface has an entry for each of its addresses. The flags may be set again from each
    // one, but `ipv4` has to accumulate, or a later IPv6 or link-level entry would clear it.
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || state.name != entry->ifa_name)
            continue;
        state.up = entry->ifa_flags & IFF_UP;
        state.carrier = entry->ifa_flags & IFF_RUNNING;
        state.arp = !(entry->ifa_flags & IFF_NOARP);
        state.ipv4 = state.ipv4 || (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET);
    }
    freeifaddrs(list);
    return state;
}

std::vector<uint32_t> HostAddresses()
{
    std::vector<uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    // Entries may come without an address, hence the null test. An address found on two interfaces
    // is listed twice.
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    freeifaddrs(list);
    return addresses;
}

CAdapterEnumerator::CAdapterEnumerator() {}

CAdapterEnumerator::~CAdapterEnumerator()
{
    Reset();
}

// The list owns its records, so every pointer handed out by Adapter dangles after this.
void CAdapterEnumerator::Reset()
{
    while (!adapters.empty()) {
        delete adapters.back();
        adapters.pop_back();
    }
}

ADAPTER_INFO* CAdapterEnumerator::FindByName(const char* name)
{
    for (ADAPTER_INFO* adapter : adapters)
        if (std::strcmp(adapter->name, name) == 0)
            return adapter;
    return nullptr;
}

ADAPTER_INFO* CAdapterEnumerator::Append(const char* name)
{
    ADAPTER_INFO* adapter = new ADAPTER_INFO();  // zero-filled
    // At most 63 bytes are copied, so the last of the 64 zeroed bytes ends the text.
    std::strncpy(adapter->name, name, kFieldSize - 1);
    adapters.push_back(adapter);
    return adapter;
}

// The old records go first, so a failed read leaves an empty list rather than a stale one.
// Link-level and IPv4 entries of an interface meet in one record through its name, whichever comes
// first.
void CAdapterEnumerator::Refresh()
{
    Reset();

    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Diagnose("get_if_name: getifaddrs() failed! \n");
        return;
    }

    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !entry->ifa_name)
            continue;
        ADAPTER_INFO* adapter = FindByName(entry->ifa_name);

        switch (entry->ifa_addr->sa_family) {
        case AF_PACKET: {
            // Linux reports the link-level address in a packet socket address.
            const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            if (!adapter)
                adapter = Append(entry->ifa_name);
            // A link may use a longer hardware address than the record holds: the excess is
            // dropped, and a shorter one leaves the rest zero.
            size_t length = std::min<size_t>(link->sll_halen, sizeof adapter->hwAddr.addr);
            std::memcpy(adapter->hwAddr.addr, link->sll_addr, length);
            adapter->ifIndex = static_cast<unsigned>(link->sll_ifindex);
            adapter->flags = entry->ifa_flags;
            break;
        }
        case AF_INET: {
            // Loopback may still have a record from its link-level entry, but one without IPv4
            // addresses, so FindAdapterIP does not return it.
            if (entry->ifa_flags & IFF_LOOPBACK)
                break;
            if (!adapter)
                adapter = Append(entry->ifa_name);
            adapter->flags = entry->ifa_flags;
            const sockaddr_in* address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
            const sockaddr_in* mask = reinterpret_cast<sockaddr_in*>(entry->ifa_netmask);
            // The first address is the one the system sends from; the
            // others are held beside it.
            if (adapter->addresses.empty()) {
                // A null address leaves its text empty, as the record was zero-filled.
                FillINetDataToInfo(const_cast<sockaddr_in*>(address), adapter->localIP, kFieldSize);
                FillINetDataToInfo(const_cast<sockaddr_in*>(mask), adapter->netMask, kFieldSize);
                FillINetDataToInfo(reinterpret_cast<sockaddr_in*>(entry->ifa_broadaddr),
                                   adapter->broadcastAddr, kFieldSize);
            }
            // Without a mask the address counts as a /32, for which nothing is suggested.
            adapter->addresses.push_back(
                {address->sin_addr.s_addr, mask ? mask->sin_addr.s_addr : 0xFFFFFFFFu});
            break;
        }
        default:
            break;
        }
    }
    freeifaddrs(list);

    for (ADAPTER_INFO* adapter : adapters) {
        // This is a record made from an IPv4 entry alone. If the lookup fails too, the index stays
        // 0, which FindAdapterInterface never matches.
        if (adapter->ifIndex == 0)
            adapter->ifIndex = if_nametoindex(adapter->name);
    }
    // Where an interface has several default routes, the last row read decides.
    for (const auto& [name, gateway] : DefaultGateways()) {
        if (ADAPTER_INFO* adapter = FindByName(name.c_str()))
            adapter->gateway = gateway;
    }
}

const ADAPTER_INFO* CAdapterEnumerator::Adapter(int index) const
{
    if (index < 0 || index >= static_cast<int>(adapters.size()))
        return nullptr;
    return adapters[static_cast<size_t>(index)];
}

int CAdapterEnumerator::FindAdapterInterface(unsigned ifIndex) const
{
    for (size_t i = 0; i < adapters.size(); ++i)
        if (ifIndex != 0 && adapters[i]->ifIndex == ifIndex)
            return static_cast<int>(i);
    return -1;
}

int CAdapterEnumerator::FindAdapterName(const char* name) const
{
    for (size_t i = 0; i < adapters.size(); ++i)
        if (name && std::strcmp(adapters[i]->name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

void CAdapterEnumerator::FillINetDataToInfo(sockaddr_in* addr, char* buf, int len)
{
    if (!addr)
        return;
    std::memset(buf, 0, static_cast<size_t>(len));
    if (!inet_ntop(AF_INET, &addr->sin_addr, buf, static_cast<socklen_t>(len)))
        DiagnoseSystemError("[CAdapterEnumerator::FillNetDataToInf]inet_ntop conversion failed!!!\n");
}

int CAdapterEnumerator::GetAdapterNum()
{
    return static_cast<int>(adapters.size());
}

ADAPTER_INFO* CAdapterEnumerator::AdapterAt(int index)
{
    if (index < 0 || index >= GetAdapterNum())
        return nullptr;
    return adapters[static_cast<size_t>(index)];
}

// The address is in network order, and 0 asks for any adapter. That choice needs the broadcast
// text as well, so an interface without one can only be found by its address.
int CAdapterEnumerator::FindAdapterIP(unsigned int* ip)
{
    if (!ip)
        return -1;
    for (int i = 0; i < GetAdapterNum(); ++i) {
        const ADAPTER_INFO* adapter = adapters[static_cast<size_t>(i)];
        if (*ip == 0) {
            // Any usable adapter: the first one that is fully addressed.
            if (adapter->localIP[0] && adapter->netMask[0] && adapter->broadcastAddr[0])
                return i;
        } else {
            // Any of its addresses names the adapter.
            for (const AdapterAddress& own : adapter->addresses)
                if (own.address == *ip)
                    return i;
        }
    }
    return -1;
}

// Interfaces may share a hardware address, as a VLAN and its parent often do; the first in the
// list is returned.
int CAdapterEnumerator::FindAdapterMAC(MAC_ADDR* mac)
{
    if (!mac)
        return -1;
    for (int i = 0; i < GetAdapterNum(); ++i)
        if (std::memcmp(adapters[static_cast<size_t>(i)]->hwAddr.addr, mac->addr, 6) == 0)
            return i;
    return -1;
}

// `field` picks which of the record's 64-byte texts is copied. A `len` of 16 holds any dotted
// address with its ending zero; on failure 0 is returned and the buffer is untouched.
int CAdapterEnumerator::CopyText(int index, char (ADAPTER_INFO::*field)[64], char* buf, int len)
{
    ADAPTER_INFO* adapter = AdapterAt(index);
    if (!buf || !adapter || len <= 0)
        return 0;
    std::memset(buf, 0, static_cast<size_t>(len));
    std::memcpy(buf, adapter->*field, static_cast<size_t>(std::min(len, kFieldSize)));
    return 1;
}

int CAdapterEnumerator::GetAdapterLocalIP(int index, char* buf, int len)
{
    return CopyText(index, &ADAPTER_INFO::localIP, buf, len);
}

int CAdapterEnumerator::GetAdapterMask(int index, char* buf, int len)
{
    return CopyText(index, &ADAPTER_INFO::netMask, buf, len);
}

int CAdapterEnumerator::GetAdapterBroadcastAddr(int index, char* buf, int len)
{
    return CopyText(index, &ADAPTER_INFO::broadcastAddr, buf, len);
}

int CAdapterEnumerator::GetAdapterMAC(int index, MAC_ADDR* mac)
{
    ADAPTER_INFO* adapter = AdapterAt(index);
    if (!mac || !adapter)
        return 0;
    std::memset(mac, 0, sizeof *mac);
    *mac = adapter->hwAddr;
    return 1;
}

int CAdapterEnumerator::GetFreeIP(int index, char* buf, short* size)
{
    if (!size)
        return 0;
    ADAPTER_INFO* adapter = AdapterAt(index);
    uint32_t candidate = 0;
    // Next to the first address, the one the adapter sends from.
    if (!buf || !adapter || adapter->addresses.empty() ||
        !adapter->Suggestions(adapter->addresses.front()).Next(&candidate)) {
        *size = 0;
        return 0;
    }
    return CopyDottedText(htonl(candidate), buf, size) ? 1 : 0;
}
