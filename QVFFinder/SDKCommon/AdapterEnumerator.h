// The host's network interfaces as they were at the last refresh: name,
// IPv4 address, mask and broadcast address as text, and hardware address.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>

#include "QVFFinderTypes.h"  // MAC_ADDR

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
};

// The addresses of an adapter's subnet that a camera may be given, in the
// order they are suggested: from the adapter's own address upwards, round
// to the start of the subnet. The network and broadcast addresses, the
// adapter's own and its gateway's are never among them. Host order.
class SubnetAddresses {
public:
    SubnetAddresses(uint32_t own, uint32_t mask, uint32_t gateway);
    // The next address; false once every one has been offered.
    bool Next(uint32_t* address);

private:
    uint32_t own_, network_, broadcast_, gateway_;
    uint32_t next_;
    bool done_;
};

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
