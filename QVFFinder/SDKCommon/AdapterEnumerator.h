// The host's network interfaces as they were at the last refresh: name,
// IPv4 address, mask and broadcast address as text, and hardware address.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "QVFFinderTypes.h"  // MAC_ADDR

// One IPv4 address of an adapter, with its network (network order).
struct AdapterAddress {
    uint32_t address;
    uint32_t mask;
};

// The addresses of an adapter's subnet that a camera may be given, in the
// order they are suggested: from the adapter's own address upwards, round
// to the start of the subnet. The network and broadcast addresses, the
// adapter's own and those passed over (its gateway's, say) are never among
// them. Host order.
class SubnetAddresses {
public:
    SubnetAddresses(uint32_t own, uint32_t mask, const std::vector<uint32_t>& passedOver);
    // The next address; false once every one has been offered.
    bool Next(uint32_t* address);
    // The subnet as text, such as "192.0.2.0/24".
    std::string Text() const;

private:
    uint32_t own_, network_, broadcast_;
    std::vector<uint32_t> passedOver_;
    uint32_t next_;
    bool done_;
};

struct ADAPTER_INFO {
    char name[64];
    char localIP[64];
    char netMask[64];
    char broadcastAddr[64];
    MAC_ADDR hwAddr;
    // What a search over every adapter needs beside: the interface's index
    // and flags (IFF_UP, IFF_RUNNING, ...) and the gateway of a default
    // route through it (network order; 0 when none).
    unsigned ifIndex;
    unsigned flags;
    uint32_t gateway;
    // Every IPv4 address of the interface, in the system's order; the
    // texts above hold the first, the one the system sends from.
    std::vector<AdapterAddress> addresses;

    // The address on the network of `other` (network order), the most
    // specific one where networks overlap; failing that the first; null
    // for an adapter without IPv4.
    const AdapterAddress* AddressFacing(uint32_t other) const;
    // The addresses suggested for a camera on the network of `own`, one of
    // the adapter's addresses: its gateway and every address of its own
    // passed over. Whoever else holds them is for the caller to ask.
    SubnetAddresses Suggestions(const AdapterAddress& own) const;
};

// An adapter as it is now, for saying why it cannot be used.
struct AdapterState {
    unsigned ifIndex = 0;
    std::string name;  // empty: no interface has the index any more
    bool up = false;
    bool carrier = false;
    bool arp = false;   // it asks its link who holds an address
    bool ipv4 = false;
    // "adapter eth1 is down", "... has no carrier", "... is gone", ...; a
    // gone adapter is named `knownAs`, failing that by its old index.
    std::string Describe(const std::string& knownAs = {}) const;
};

// The state of the interface with this index now.
AdapterState CurrentAdapterState(unsigned ifIndex);

// Every IPv4 address of the host now, on any interface, loopback too
// (network order).
std::vector<uint32_t> HostAddresses();

class CAdapterEnumerator {
public:
    CAdapterEnumerator();
    virtual ~CAdapterEnumerator();

    CAdapterEnumerator(const CAdapterEnumerator&) = delete;
    CAdapterEnumerator& operator=(const CAdapterEnumerator&) = delete;

    void Refresh();
    void Reset();

    int GetAdapterNum();
    int FindAdapterIP(unsigned int* ip);
    int FindAdapterMAC(MAC_ADDR* mac);
    int GetAdapterLocalIP(int index, char* buf, int len);
    int GetAdapterMask(int index, char* buf, int len);
    int GetAdapterBroadcastAddr(int index, char* buf, int len);
    int GetAdapterMAC(int index, MAC_ADDR* mac);
    // Named by the design, not on the call path: the first suggestion, the link not asked.
    int GetFreeIP(int index, char* buf, short* size);

    void FillINetDataToInfo(sockaddr_in* addr, char* buf, int len);

    // The record of an adapter by index, by interface index or by name.
    const ADAPTER_INFO* Adapter(int index) const;
    int FindAdapterInterface(unsigned ifIndex) const;
    int FindAdapterName(const char* name) const;

private:
    ADAPTER_INFO* AdapterAt(int index);
    ADAPTER_INFO* FindByName(const char* name);
    ADAPTER_INFO* Append(const char* name);
    int CopyText(int index, char (ADAPTER_INFO::*field)[64], char* buf, int len);

    std::deque<ADAPTER_INFO*> adapters;
};
