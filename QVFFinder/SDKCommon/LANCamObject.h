// A camera in the registry: what every kind of camera has.
#pragma once

#include <cstdint>

#include "QVFFinderTypes.h"  // MAC_ADDR

// Generic network settings exchanged by the manager's network operations.
struct _NetworkSetting {
    int dhcpEnabled;      // 1 when the camera takes its address by DHCP
    uint32_t ipAddress;   // network order, like the rest
    uint32_t subnetMask;
    uint32_t gateway;
    uint32_t dns1;
    uint32_t dns2;
};

// The last command result of a camera object.
struct _CmdResult {
    int32_t failureCode;  // refusal code of a 4-byte action reply body
    int32_t resultValue;  // second word of a 16-byte action reply body
    int32_t waitTime;     // third word: milliseconds to wait after success
};

class CLANCamObject {
public:
    static constexpr int kMaxCredentialLength = 127;

    CLANCamObject();
    virtual ~CLANCamObject();

    virtual int AssignInitData(unsigned char* body, unsigned long length, MAC_ADDR* mac,
                               unsigned int* localAddr);
    virtual void SetAuthentication(const char* user, const char* password);
    virtual int VerifyAuthorization(unsigned short seq);
    virtual int UpdateNetworkSetting(unsigned short seq);
    virtual int GetNetworkSetting(_NetworkSetting* setting);
    virtual int ChangeAdminPassword(const char* user, const char* password, unsigned short seq);
    virtual int SetNetworkSetting(_NetworkSetting* setting, unsigned short seq);

    int GetCamMAC(MAC_ADDR* mac);
    int IsMACMatch(MAC_ADDR* mac);

    uint32_t IntfAddress() const { return intfAddress; }
    uint32_t CameraIP() const { return cameraIP; }
    // The host interface the camera's discovery reply came in on (its
    // index; 0 when the socket did not say). Requests to the camera leave
    // through it.
    unsigned FoundOnInterface() const { return foundOnInterface; }
    void SetFoundOnInterface(unsigned ifIndex) { foundOnInterface = ifIndex; }
    // Where the camera's first discovery reply came from (network order).
    uint32_t FoundFrom() const { return foundFrom; }
    void SetFoundFrom(uint32_t sender) { foundFrom = sender; }
    // Another interface the camera answered on in the same search (0:
    // none yet), so that it is told once.
    unsigned AlsoHeardOnInterface() const { return alsoHeardOnInterface; }
    void SetAlsoHeardOnInterface(unsigned ifIndex) { alsoHeardOnInterface = ifIndex; }

protected:
    int isValid = 0;
    MAC_ADDR macAddress = {};
    uint32_t intfAddress = 0;
    _NetworkSetting networkSetting = {};
    uint32_t cameraIP = 0;
    char userName[128] = {};
    char password[128] = {};
    unsigned foundOnInterface = 0;
    uint32_t foundFrom = 0;
    unsigned alsoHeardOnInterface = 0;
};
