// The LANDAP camera manager: the discovery search and one forward per
// camera command.
#pragma once

#include <netinet/in.h>

#include <string>
#include <utility>
#include <vector>

#include "BCModule.h"
#include "LANCamMgr.h"
#include "LANDAPObj.h"

class CLANDAPMgr : public CLANCamMgr {
public:
    // Bytes the discovery socket asks for, so a burst of replies from many
    // cameras answering at once is queued rather than dropped.
    static constexpr int kDiscoveryReceiveBuffer = 16 * 1024 * 1024;
    // The longest a search lasts, however long cameras keep answering.
    static constexpr unsigned long long kLongestSearchMs = 60000;

    // How the last search treated each adapter of the host, by the adapter
    // enumerator's index.
    enum class AdapterUse {
        NotSearched = QVF_ADAPTER_NOT_SEARCHED,
        Searched = QVF_ADAPTER_SEARCHED,
        NotUp = QVF_ADAPTER_NOT_UP,
        NoCarrier = QVF_ADAPTER_NO_CARRIER,
        NoAddress = QVF_ADAPTER_NO_ADDRESS,
        SendFailed = QVF_ADAPTER_SEND_FAILED,
    };

    CLANDAPMgr();
    ~CLANDAPMgr() override;

    // The discovery: one request from the address the text names, sent where
    // the routes say (for the any-address, out of the default route's adapter).
    int SearchCamByIntf(char* localAddrText, int textLen, unsigned long timeoutMs) override;
    // The discovery over the host's adapters: the same request, sent once out
    // of every adapter that is up with an IPv4 address (or only those named,
    // when any are), and every reply taken by one receive. Like Refresh, it
    // reads the adapters again and empties the registry first. 1 when
    // anything answered.
    int RefreshAdapters(unsigned long timeoutMs, const std::vector<std::string>& onlyAdapters,
                        FoundCameraCallback callback, void* userData);
    AdapterUse UseOfAdapter(int adapter) const;
    // Whether a listed camera reports this address (network order) as its own.
    bool IsAddressOfListedCamera(uint32_t address);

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

    // A command that changes the camera: its last result is cleared first,
    // so that afterwards it holds this command's result or zeros.
    template <class Operation, class... Args>
    int ForwardAction(CLANDAPObj& camera, Operation operation, Args&&... args)
    {
        camera.ClearLastResult();
        return Forward(camera, operation, std::forward<Args>(args)...);
    }
    // The camera's DDNS provider names, fetched again first when the list
    // is old.
    int GetDDNSProvidersCount(CLANDAPObj& camera, int* count);
    int GetDDNSProvider(CLANDAPObj& camera, int provider, char* name);

    static int FoundCamera(void* userData, unsigned char* data, unsigned long length,
                           sockaddr_in* sender, uint32_t* localAddress, unsigned arrival);
    // `arrival`: the interface the reply came in on (0: not known).
    int DoFoundCamera(unsigned char* data, unsigned long length, sockaddr_in* sender,
                      uint32_t* localAddress, unsigned arrival = 0);

private:
    // Forwards by index; -1 when there is no such camera.
    template <class Operation, class... Args>
    int ForwardTo(int index, Operation operation, Args&&... args)
    {
        CLANDAPObj* camera = GetLANDAPObj(index);
        return camera ? Forward(*camera, operation, std::forward<Args>(args)...) : -1;
    }
    template <class Operation, class... Args>
    int ForwardActionTo(int index, Operation operation, Args&&... args)
    {
        CLANDAPObj* camera = GetLANDAPObj(index);
        return camera ? ForwardAction(*camera, operation, std::forward<Args>(args)...) : -1;
    }
    // Fetches the camera's DDNS list again when it is old; whether a list
    // is at hand afterwards.
    bool RefreshOldDDNSList(CLANDAPObj& camera);
    // One discovery with the current sequence number from a socket bound to
    // `bindAddress`: `send` sends the request and says whether it went out
    // anywhere; then every reply is taken for `timeoutMs`.
    template <class Send>
    int Discover(unsigned int bindAddress, unsigned long timeoutMs, Send send);
    // Sends the request out of the adapters chosen, noting how each was used.
    bool SendOutOfAdapters(CBCModule& module, LANDAPHeader& request,
                           const std::vector<std::string>& onlyAdapters);

    std::vector<AdapterUse> adapterUse;
    // The one packet buffer of every camera listed here.
    PacketBuffer sharedPackets;
};
