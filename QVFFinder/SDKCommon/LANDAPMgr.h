// The LANDAP camera manager: the discovery search and one forward per
// camera command.
#pragma once

#include <netinet/in.h>

#include "LANCamMgr.h"
#include "LANDAPObj.h"

class CLANDAPMgr : public CLANCamMgr {
public:
    // Bytes the discovery socket asks for, so a burst of replies from many
    // cameras answering at once is queued rather than dropped.
    static constexpr int kDiscoveryReceiveBuffer = 16 * 1024 * 1024;

    CLANDAPMgr();
    ~CLANDAPMgr() override;

    int SearchCamByIntf(char* localAddrText, int textLen, unsigned long timeoutMs) override;
    int GetLastCmdResult(int index, _CmdResult* result) override;

    int GetSupportedCommand(int index, unsigned short* list, int& count);

    int SetCameraSetting(int index, _LANDAP_Basic_Set* set);
    int CommitSettings(int index);
    int ResetCamera(int index);
    int FactoryResetCamera(int index);

    int GetCameraAdvNetwork(int index, _LANDAPAdvNetworkSettings* settings);
    int SetCameraAdvNetwork(int index, _LANDAPAdvNetworkSettings* settings);
    int GetDDNSProvidersCount(int index, int* count);
    int GetDDNSProvider(int index, int provider, char* name);

    int GetCameraDatetime(int index, _LANDAPDatetime* datetime);
    int SetCameraDatetime(int index, _LANDAPDatetime* datetime);

    int GetCameraWireless(int index, _LANDAPWirelessSettings* settings);
    int GetCameraWirelessCap(int index, _LANDAPWirelessCapability* cap);
    int SetCameraWireless(int index, _LANDAPWirelessSettings* settings);
    int GetCameraSimpleWireless(int index, _LANDAPSimpleWireless* simple);
    int SetCameraSimpleWireless(int index, _LANDAPSimpleWireless* simple);

    int InitWirelessSiteSurvey(int index);
    int GetWirelessSiteSurInfo(int index, _LANDAPWirelessStation* list, int& count);
    int GetWirelessAssociatedStatus(int index, _tLANDAP_Wireless_AssociatedStatus* status);

    int QueryNetworkStatus(int index, _LANDAPNetworkStatus* status);
    int QueryTilvoURL(int index, _TILVOURL* url);
    int GetTilvoEnabled(int index, _TILVOEnable* enable);
    int TilvoQueryProcState(int index, _TILVOProcStatus* state);
    int EnableTilvo(int index, _TILVOEnable* enable);

    CLANDAPObj* GetLANDAPObj(int index);

    static int FoundCamera(void* userData, unsigned char* data, unsigned long length,
                           sockaddr_in* sender, uint32_t* localAddress);
    int DoFoundCamera(unsigned char* data, unsigned long length, sockaddr_in* sender,
                      uint32_t* localAddress);

private:
    // The camera an action command goes to, with its last result cleared so
    // that afterwards it holds this command's result or zeros.
    CLANDAPObj* ActionTarget(int index);
    // The camera, with its DDNS provider list fetched again when it is old.
    CLANDAPObj* WithFreshDDNSList(int index);
};
