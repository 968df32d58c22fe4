// The host's network interfaces as they were at the last refresh: name,
// IPv4 address, mask and broadcast address as text, and hardware address.
#pragma once

#include <netinet/in.h>

#include <deque>

#include "QVFFinderTypes.h"  // MAC_ADDR

struct ADAPTER_INFO {
    char name[64];
    char localIP[64];
    char netMask[64];
    char broadcastAddr[64];
    MAC_ADDR hwAddr;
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

private:
    ADAPTER_INFO* AdapterAt(int index);
    ADAPTER_INFO* FindByName(const char* name);
    ADAPTER_INFO* Append(const char* name);
    int CopyText(int index, char (ADAPTER_INFO::*field)[64], char* buf, int len);

    std::deque<ADAPTER_INFO*> adapters;
};
