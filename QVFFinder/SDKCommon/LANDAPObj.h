// A LANDAP camera: its device information, the buffer its requests are
// built and its replies received in, its encoded credentials, its last
// command result and the caches some commands keep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CameraResults.h"
#include "LANCamObject.h"
#include "LANDAPPacket.h"
#include "PacketBuffer.h"

class CLANDAPObj : public CLANCamObject {
public:
    static constexpr int kMaxSupportedCommands = 128;
    static constexpr uint32_t kDDNSListLifetime = 60;  // seconds

    CLANDAPObj();
    ~CLANDAPObj() override;

    // The camera's device information, as its discovery reply or latest
    // refresh carried it.
    int AssignInitData(unsigned char* body, unsigned long length, MAC_ADDR* mac,
                       unsigned int* localAddr) override;
    void StoreCamInfo(_LANDAP_Device_Info* info);
    const _LANDAP_Device_Info& DeviceInfo() const { return deviceInfo; }

    // Has the camera build its requests in a buffer shared with the other
    // cameras of its registry instead of one of its own. The registry's
    // cameras are worked one at a time (a handle serves one thread at a
    // time), and every exchange writes its request and its reply before it
    // reads them: a buffer per camera would cost a resident page each once
    // every camera has been asked once.
    void SharePacketBuffer(PacketBuffer& shared) { packets = &shared; }

    // Credentials, held as text and as the Base64 that requests carry.
    void SetAuthentication(const char* user, const char* password) override;
    void MakeAuthField(unsigned char* field, unsigned short* length);
    static void EncodeAuthValue(unsigned char* block, const char* user, const char* password);

    // The directed exchange and the action reply rule, which leaves the
    // camera's result words in the last command result.
    int CommitData(_LANDAPPacket* request, unsigned char* reply, unsigned int replyLength,
                   unsigned long baseWait, int retry, unsigned short port);
    int ProcessResponse(_LANDAPPacket* reply);
    const _CmdResult& LastResult() const { return lastResult; }
    void ClearLastResult() { lastResult = _CmdResult{}; }

    // Device information refresh and the supported command list.
    int UpdateNetworkSetting(unsigned short seq) override;
    int UpdateCameraInfo(unsigned short seq);
    int GetSupportedCommand(unsigned short* list, int* count, unsigned short seq);

    // Basic settings and credentials
    int SetCameraSetting(_LANDAP_Basic_Set* set, unsigned short seq);
    int SetNetworkSetting(_NetworkSetting* setting, unsigned short seq) override;
    int ChangeAdminPassword(const char* user, const char* password, unsigned short seq) override;
    int VerifyAuthorization(unsigned short seq) override;

    // Maintenance
    int CommitSettings(unsigned short seq);
    int ResetCamera(unsigned short seq);
    int FactoryResetCamera(unsigned short seq);

    // Advanced network settings and the DDNS provider names that come with them
    int DoGetCameraAdvNetwork(_LANDAP_Get_AdvNetwork_Pack* pack, unsigned short seq);
    int GetCameraAdvNetwork(_LANDAPAdvNetworkSettings* settings, unsigned short seq);
    int GetDDNSProviderList(unsigned short seq);
    int SetCameraAdvNetwork(_LANDAPAdvNetworkSettings* settings, unsigned short seq);
    int NeedUpdateDDNSList();
    bool HasReadDDNSList() const { return lastDDNSUpdate != 0; }
    void UpdateDDNSProviders(char* text);
    void CleanUpDDNSProviders();
    int GetDDNSProvidersCount();
    int GetDDNSProvider(int index, char* name);

    // Date and time
    int GetCameraDatetime(_LANDAPDatetime* datetime, unsigned short seq);
    int SetCameraDatetime(_LANDAPDatetime* datetime, unsigned short seq);

    // Wireless settings and capability, both read with command 0xA8
    int DoGetCameraWireless(_LANDAP_Get_Wireless_Pack* pack, unsigned short seq);
    int GetCameraWireless(_LANDAPWirelessSettings* settings, unsigned short seq);
    int GetCameraWirelessCap(_LANDAPWirelessCapability* cap, unsigned short seq);
    int SetCameraWireless(_LANDAPWirelessSettings* settings, unsigned short seq);
    int GetCameraSimpleWireless(_LANDAPSimpleWireless* simple, unsigned short seq);
    int SetCameraSimpleWireless(_LANDAPSimpleWireless* simple, unsigned short seq);

    // Site survey and association status
    int InitWirelessSiteSurvey(unsigned short seq);
    int GetWirelessSiteSurInfo(_LANDAPWirelessStation* list, int& count, unsigned short seq);
    int GetWirelessAssociatedStatus(_tLANDAP_Wireless_AssociatedStatus* status,
                                    unsigned short seq);

    // Network status and the Tilvo service
    int QueryNetworkStatus(_LANDAPNetworkStatus* status, unsigned short seq);
    int QueryTilvoURL(_TILVOURL* url, unsigned short seq);
    // The two state queries give state_query's results.
    int GetTilvoEnabled(_TILVOEnable* enable, unsigned short seq);
    int TilvoQueryProcState(_TILVOProcStatus* state, unsigned short seq);
    int EnableTilvo(_TILVOEnable* enable, unsigned short seq);

protected:
    // The packet buffer, mapped on first use: a camera that is only listed
    // never needs its 64 KiB.
    _LANDAPPacket& Packet() { return packets->Get(); }

    // Whether a reply answers this camera's request numbered `seq`: the
    // one test every reply meets before it is judged.
    bool IsAnswerTo(const LANDAPHeader& reply, unsigned short seq);

    // The warning the command table gives the command, when it applies.
    void WarnIfNoCredentials(uint16_t command);
    // Builds a request in the packet buffer after its warning: the directed
    // header, then the authentication field where the command table says
    // the command carries one, and `size` bytes of data.
    _LANDAPPacket& BuildRequest(uint16_t command, unsigned short seq, const void* data = nullptr,
                                unsigned size = 0);
    // The same without the warning.
    _LANDAPPacket& ComposeRequest(uint16_t command, unsigned short seq, const void* data = nullptr,
                                  unsigned size = 0);
    // Exchanges the request in the packet buffer on its command's port and
    // with its command's wait; the reply overwrites it.
    int Exchange(unsigned int replyLength);
    // A command judged by the action rule.
    int RunActionCommand(uint16_t command, unsigned short seq, const void* data = nullptr,
                         unsigned size = 0);
    // Whether a get reply's bodyLength must be the record's size; without
    // that check a short body is read as if padded with zeros.
    enum class BodyLength { Any, Exact };
    // A read judged by the get rule; the first `size` bytes of the reply's
    // body are copied to `body`.
    int RunGetCommand(uint16_t command, unsigned short seq, void* body, unsigned size,
                      BodyLength check = BodyLength::Any);
    // A Tilvo state query; the reply body is copied out.
    int RunTilvoStateQuery(uint16_t command, unsigned short seq, void* body, unsigned size);
    // Appends the stations of the survey datagram at `datagram` and returns
    // its length, or 0 when it is rejected.
    int TakeSurveyDatagram(const unsigned char* datagram, int received, unsigned short seq,
                           std::vector<_LANDAPWirelessStation>& stations, bool& more);
    int ApplyGetRule(int count, unsigned short seq);
    int ApplyActionRule(int count, unsigned short seq);
    int AnswerSupportedFromCache(unsigned short* list, int* count);

    _CmdResult lastResult = {};
    _LANDAP_Device_Info deviceInfo = {};
    PacketBuffer ownPackets;
    PacketBuffer* packets = &ownPackets;
    // Made by the first SetAuthentication; until then both read as zero.
    // Most cameras of a search are never given credentials, and 2 KiB each
    // would be two thirds of what a listed camera costs.
    struct EncodedCredentials {
        unsigned char encodedUser[1024] = {};
        unsigned char encodedPassword[1024] = {};
    };
    const unsigned char* EncodedUser() const;
    const unsigned char* EncodedPassword() const;
    std::unique_ptr<EncodedCredentials> encoded;
    // A vector rather than a deque: an empty deque already holds two heap
    // blocks, about 600 bytes, and a new camera has no providers.
    std::vector<_stDDNSName*> ddnsProviders;
    uint32_t lastDDNSUpdate = 0;  // seconds since 1970; 0: never
    uint16_t supportedCommands[kMaxSupportedCommands] = {};
    int supportedCount = 0;
};
