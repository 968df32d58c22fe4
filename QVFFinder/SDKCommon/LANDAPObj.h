// A LANDAP camera: its device information, the buffer its requests are
// built and its replies received in, its encoded credentials, its last
// command result and the caches some commands keep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "LANCamObject.h"
#include "LANDAPPacket.h"

class CLANDAPObj : public CLANCamObject {
public:
    // Per-attempt reply waits in milliseconds, before the random addition.
    static constexpr unsigned long kBaseWait = 1800;
    static constexpr unsigned long kServiceBaseWait = 2000;
    static constexpr int kMaxSupportedCommands = 128;
    static constexpr uint32_t kDDNSListLifetime = 60;  // seconds
    // What the Tilvo state queries give when nothing came back, so that
    // silence is told apart from a reply that failed the checks.
    static constexpr int kNothingReceived = -9;

    CLANDAPObj();
    ~CLANDAPObj() override;

    int AssignInitData(unsigned char* body, unsigned long length, MAC_ADDR* mac,
                       unsigned int* localAddr) override;
    void SetAuthentication(const char* user, const char* password) override;
    int UpdateNetworkSetting(unsigned short seq) override;
    int VerifyAuthorization(unsigned short seq) override;
    int ChangeAdminPassword(const char* user, const char* password, unsigned short seq) override;
    int SetNetworkSetting(_NetworkSetting* setting, unsigned short seq) override;

    // Basic settings
    int SetCameraSetting(_LANDAP_Basic_Set* set, unsigned short seq);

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
    // 0; 1 for a reply that failed the checks (its body is copied all the
    // same); kNothingReceived.
    int GetTilvoEnabled(_TILVOEnable* enable, unsigned short seq);
    int TilvoQueryProcState(_TILVOProcStatus* state, unsigned short seq);
    int EnableTilvo(_TILVOEnable* enable, unsigned short seq);

    void StoreCamInfo(_LANDAP_Device_Info* info);

    // Credentials
    void MakeAuthField(unsigned char* field, unsigned short* length);
    static void EncodeAuthValue(unsigned char* block, const char* user, const char* password);

    // The directed exchange and its reply rules
    int CommitData(_LANDAPPacket* request, unsigned char* reply, unsigned int replyLength,
                   unsigned long baseWait, int retry, unsigned short port);
    int ProcessResponse(_LANDAPPacket* reply);
    int UpdateCameraInfo(unsigned short seq);
    int GetSupportedCommand(unsigned short* list, int* count, unsigned short seq);

    const _LANDAP_Device_Info& DeviceInfo() const { return deviceInfo; }
    const _CmdResult& LastResult() const { return lastResult; }
    void ClearLastResult() { lastResult = _CmdResult{}; }

protected:
    // The packet buffer, made on first use: a camera that is only listed
    // never needs its 64 KiB.
    _LANDAPPacket& Packet();

    void WarnIfNoCredentials(uint16_t command);
    // Fills the header of a directed request in the packet buffer.
    void BuildDirectedHeader(uint16_t command, unsigned short seq, uint16_t bodyLength);
    // Builds a request whose body is only the authentication field.
    _LANDAPPacket& BuildAuthOnlyRequest(uint16_t command, unsigned short seq);
    // Sends a request whose body is only the authentication field.
    int ExchangeAuthOnly(uint16_t command, unsigned short seq, unsigned int replyLength,
                         unsigned long baseWait, unsigned short port);
    // Sends a request whose body is the authentication field followed by data.
    int ExchangeWithData(uint16_t command, unsigned short seq, const void* data, unsigned size,
                         unsigned int replyLength, unsigned long baseWait, unsigned short port);
    // Sends a request with no body at all.
    int ExchangeHeaderOnly(uint16_t command, unsigned short seq, unsigned int replyLength,
                           unsigned long baseWait, unsigned short port);
    // An authenticated command without data, judged by the action rule.
    int RunActionCommand(uint16_t command, unsigned short seq);
    // Sends a header-only Tilvo query and copies the reply body out.
    int RunTilvoStateQuery(uint16_t command, unsigned short seq, void* body, unsigned size);
    // Appends the stations of the survey datagram at `datagram` and returns
    // its length, or 0 when it is rejected.
    int TakeSurveyDatagram(const unsigned char* datagram, int received, unsigned short seq,
                           std::vector<_LANDAPWirelessStation>& stations, bool& more);
    bool HasAcceptedHeader(int count, unsigned short seq);
    int ApplyGetRule(int count, unsigned short seq);
    int ApplyActionRule(int count, unsigned short seq);
    int AnswerSupportedFromCache(unsigned short* list, int* count);

    _CmdResult lastResult = {};
    _LANDAP_Device_Info deviceInfo = {};
    // Gives a packet buffer's pages back to the kernel.
    struct PacketPages {
        void operator()(_LANDAPPacket* packet) const;
    };
    std::unique_ptr<_LANDAPPacket, PacketPages> packetBuffer;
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
