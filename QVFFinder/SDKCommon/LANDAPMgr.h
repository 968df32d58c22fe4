// The LANDAP camera manager: the discovery search and one forward per
// camera command.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "BCModule.h"
#include "LANCamMgr.h"
#include "LANDAPObj.h"

// Told by a search when it sends a discovery request and each time it lists
// a camera: the cameras listed so far, and the number of the request the
// search is on (1, then more when it asks again).
typedef void (*SearchProgress)(int camerasListed, int request, void* userData);

class CLANDAPMgr : public CLANCamMgr {
public:
    // Bytes the discovery socket asks for, so a burst of replies from many
    // cameras answering at once is queued rather than dropped.
    static constexpr int kDiscoveryReceiveBuffer = 32 * 1024 * 1024;
    // What the buffer may grow to when answers were dropped all the same.
    static constexpr int kMostDiscoveryReceiveBuffer = 128 * 1024 * 1024;
    // The room one answer takes in a receive buffer as the kernel counts
    // it: about 1.3 KiB from a virtual link, up to twice that from a
    // network card.
    static constexpr int kBufferPerAnswer = 2048;
    // Of a broadcast answer, the word the receive group shares them by: the
    // camera's hardware address but its first two bytes, which differ from
    // camera to camera even behind one sender.
    static constexpr unsigned kBroadcastKeyAt = offsetof(LANDAPHeader, targetMAC) + 2;
    // The longest a search lasts, however long cameras keep answering,
    // asking again included.
    static constexpr unsigned long long kLongestSearchMs = 60000;
    // Requests an adapter search sends after the first while the answers to
    // the last one were dropped for want of room.
    static constexpr int kMostRequestsAgain = 3;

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
    // The answers to the last search's last request that the system dropped
    // for want of receive buffer: cameras among them may be missing.
    unsigned long long LostAnswers() const { return lostAnswers; }
    void SetSearchProgress(SearchProgress progress, void* userData);
    // The receive buffer a search asks for first, and the most it grows to
    // when answers were dropped.
    void SetDiscoveryReceiveBuffer(int firstBytes, int mostBytes);

    int GetLastCmdResult(int index, _CmdResult* result) override;

    // What a forward by index gives when there is no such camera, or no
    // record where one is needed; no sequence number is taken then.
    static constexpr int kNotForwarded = -1;

    // One forward by index per command: the camera's result, or kNotForwarded.
    // Named by the design, not on the call path: the finder calls Forward/ForwardAction.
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
    // Forwards by index; kNotForwarded when there is no such camera.
    template <class Operation, class... Args>
    int ForwardTo(int index, Operation operation, Args&&... args)
    {
        CLANDAPObj* camera = GetLANDAPObj(index);
        return camera ? Forward(*camera, operation, std::forward<Args>(args)...) : kNotForwarded;
    }
    template <class Operation, class... Args>
    int ForwardActionTo(int index, Operation operation, Args&&... args)
    {
        CLANDAPObj* camera = GetLANDAPObj(index);
        return camera ? ForwardAction(*camera, operation, std::forward<Args>(args)...)
                      : kNotForwarded;
    }
    // The same for a command whose record must be given.
    template <class Record, class Operation>
    int ForwardRecordTo(int index, Record* record, Operation operation)
    {
        return record ? ForwardTo(index, operation, record) : kNotForwarded;
    }
    template <class Record, class Operation>
    int ForwardActionRecordTo(int index, Record* record, Operation operation)
    {
        return record ? ForwardActionTo(index, operation, record) : kNotForwarded;
    }
    // Fetches the camera's DDNS list again when it is old; whether a list
    // is at hand afterwards.
    bool RefreshOldDDNSList(CLANDAPObj& camera);
    // What one discovery request brought.
    struct DiscoveryRound {
        int answered = 0;                 // 1 when anything answered
        unsigned long long taken = 0;     // datagrams taken
        unsigned long long lost = 0;      // datagrams dropped for want of room
    };
    // One discovery with the current sequence number from a socket bound to
    // `bindAddress`, with a receive buffer of `bufferBytes`: `send` sends
    // the request and says whether it went out anywhere; then every reply
    // is taken for `timeoutMs`, `longestMs` at most.
    template <class Send>
    DiscoveryRound Discover(unsigned int bindAddress, int bufferBytes, unsigned long timeoutMs,
                            unsigned long long longestMs, Send send);
    // Sends the request out of the adapters chosen, noting how each was used.
    bool SendOutOfAdapters(CBCModule& module, LANDAPHeader& request,
                           const std::vector<std::string>& onlyAdapters);
    // Sends it again out of the adapters the first request went out of.
    bool SendAgain(CBCModule& module, LANDAPHeader& request);
    // The buffer for asking again after a round that took `round.taken`
    // datagrams and lost `round.lost` in `bufferBytes`.
    int GrownBuffer(int bufferBytes, const DiscoveryRound& round) const;
    void TellProgress();
    // Whether an answer came from this host itself: from one of its
    // addresses, or in on its loopback adapter.
    bool IsFromThisHost(const sockaddr_in& sender, unsigned arrival);
    // A camera listed already answered again; tells once of a second adapter.
    void NoteAnswerAgain(const MAC_ADDR& mac, const sockaddr_in& sender, unsigned arrival);
    std::string AdapterName(unsigned ifIndex) const;

    std::vector<AdapterUse> adapterUse;
    unsigned long long lostAnswers = 0;
    int request = 0;  // the search's request under way, from 1
    // The adapter searches take no answer from this host itself unless they
    // search its loopback adapter; the search from the any-address takes
    // every answer, as it always has.
    bool onlyOtherHosts = false;
    unsigned loopbackSearched = 0;  // its interface index, when searched by name
    SearchProgress progress = nullptr;
    void* progressData = nullptr;
    int firstReceiveBuffer = kDiscoveryReceiveBuffer;
    int mostReceiveBuffer = kMostDiscoveryReceiveBuffer;
    // The one packet buffer of every camera listed here.
    PacketBuffer sharedPackets;
};
