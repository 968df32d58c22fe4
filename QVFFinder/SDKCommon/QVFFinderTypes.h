/* The camera finder library's public types: result codes, the finder
 * handle, the hardware address and the fixed byte layouts of the records
 * that the exported functions fill and read. Plain C; usable from C++. */
#ifndef QVF_FINDER_TYPES_H
#define QVF_FINDER_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__cplusplus)
#define QVF_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QVF_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Result codes of the exported functions. */
#define QVF_OK 0
#define QVF_ERR_FAILED (-1)          /* no such camera, no valid reply, refused, bad record */
#define QVF_ERR_AUTH (-2)            /* credentials refused, or error code 2 from the camera */
#define QVF_ERR_NULL_POINTER (-3)    /* a required pointer is null; nothing was sent */
#define QVF_ERR_TOO_SMALL (-4)       /* buffer too small; the size needed was written back */
#define QVF_ERR_CAP_TOO_SMALL (-6)   /* the same, from QVFGetWirelessCapability */
#define QVF_ERR_NOTHING (-7)         /* no reply, no DHCP server, or no free address */
#define QVF_ERR_AUTH_LOCKED (-8)     /* the camera answered the verification with error code 4 */

/* The finder handle. Opaque: made by QVFCreateFinder, released by
 * QVFDestroyFinder, and used by one thread at a time. */
typedef struct CLANCamFinder* QVFFinderHandle;

#pragma pack(push, 1)

/* A 6-byte hardware address in transmission order. */
typedef struct MAC_ADDR {
    unsigned char addr[6];
} MAC_ADDR;

/* Header of every settings record: version 1 and the size of the body
 * that follows. */
typedef struct _QVFCamSettings {
    uint32_t version;
    uint32_t bodySize;
} _QVFCamSettings;

#define QVF_SETTINGS_VERSION 1u

/* The camera information record (376 bytes), filled by QVFGetCameraInfo
 * and QVFGetCameraInfoL and read by QVFSetCameraInfo. Integers are
 * little-endian. Reserved bytes are never written. */
typedef struct _QVFCamInfo {
    _QVFCamSettings header;   /* version 1, bodySize 368 */
    uint32_t dhcpEnabled;     /* the camera's DHCP byte, zero-extended */
    char ipAddress[16];       /* dotted-decimal text */
    char subnetMask[16];
    char gateway[16];
    char dns1[16];
    char dns2[16];
    uint8_t flags2;
    uint8_t flags1;           /* bit 1: the flag shown by the wizard */
    uint8_t reserved1[2];
    char cameraName[64];
    uint16_t webPort;
    uint8_t reserved2[2];
    MAC_ADDR macAddress;
    char identText1[64];
    char identText2[64];
    char modelName[32];
    char identText3[32];
    uint16_t identWord;
    uint32_t identValue;
    uint32_t clockTime;       /* the camera's clock, seconds since 1970 UTC */
    uint16_t clockWord;
    uint8_t clockByte;
    uint8_t reserved3;
} _QVFCamInfo;

#define QVF_CAMINFO_BODY_SIZE 368u
#define QVF_CAMINFO_SIZE 376u

/* The camera's result words of the last command, handed to the caller of
 * every command that changes something. */
typedef struct _QVFFinderResult {
    int32_t failureCode;      /* the camera's refusal code; 0 after success */
    int32_t resultValue;
    uint32_t waitTime;        /* milliseconds the camera asked to wait */
} _QVFFinderResult;

/* A camera's address settings as text, filled by QVFGetCameraNetwork. */
typedef struct _QVFCamNetwork {
    uint32_t dhcpEnabled;     /* 0 or 1 */
    char ipAddress[16];
    char subnetMask[16];
    char gateway[16];
    char dns1[16];
    char dns2[16];
} _QVFCamNetwork;

/* Advanced network settings (348 bytes). A write sends the switches and
 * the first two texts only where fieldMask selects them (bit 0: switch0,
 * bit 1: switch1, bit 2: switch2, bit 3: advText1 and advText2). */
typedef struct _QVFAdvNetwork {
    _QVFCamSettings header;   /* version 1, bodySize 340 */
    uint32_t fieldMask;
    uint32_t switch0;         /* read: 0 or 1 */
    uint32_t switch2;         /* read: 0 or 4 */
    uint32_t switch1;         /* read: 0 or 2 */
    char advText1[64];
    char advText2[64];
    uint8_t advByte;
    char advText3[64];
    char advText4[64];
    char advText5[64];
    uint8_t reserved[3];
} _QVFAdvNetwork;

#define QVF_ADVNETWORK_BODY_SIZE 340u
#define QVF_ADVNETWORK_SIZE 348u

/* The camera's clock and the settings that travel with it (104 bytes). */
typedef struct _QVFDatetime {
    _QVFCamSettings header;   /* version 1, bodySize 96 */
    uint32_t clockTime;       /* seconds since 1970 UTC */
    uint16_t clockWord;
    uint8_t reserved1[2];
    uint32_t clockByte;       /* 0 to 255 */
    uint32_t clockByte2;      /* 0 to 255 */
    char clockText2[64];
    uint8_t reserved2[16];
} _QVFDatetime;

#define QVF_DATETIME_BODY_SIZE 96u
#define QVF_DATETIME_SIZE 104u

/* Wireless settings (276 bytes). The options are 4-bit values in the
 * camera; a write sends the low 4 bits of each and the low 8 bits of
 * settingA and settingB. */
typedef struct _QVFWirelessSettings {
    _QVFCamSettings header;   /* version 1, bodySize 268 */
    int32_t settingA;         /* read: 0 to 255 */
    int32_t option0;          /* read: 0 to 15, like every option */
    char ssid[36];
    int32_t settingB;
    int32_t option2;
    int32_t option1;
    int32_t option3;
    int32_t option4;
    int32_t option5;
    char key1[32];
    char key2[32];
    char key3[32];
    char key4[32];
    char passphrase[68];
    int32_t option6;
} _QVFWirelessSettings;

#define QVF_WIRELESS_BODY_SIZE 268u
#define QVF_WIRELESS_SIZE 276u

/* The short form of the wireless settings (132 bytes). A write sends the
 * low 8 bits of each number and at most 66 characters of the key. */
typedef struct _QVFSimpleWireless {
    _QVFCamSettings header;   /* version 1, bodySize 124 */
    int32_t simpleA;          /* read: 0 to 255 */
    char ssid[36];
    int32_t simpleB;          /* read: -128 to 127 */
    int32_t simpleC;          /* read: 0 to 255, like simpleD and simpleE */
    int32_t simpleD;
    int32_t simpleE;
    char key[68];
} _QVFSimpleWireless;

#define QVF_SIMPLE_WIRELESS_BODY_SIZE 124u
#define QVF_SIMPLE_WIRELESS_SIZE 132u

/* What the camera can do wirelessly (24 bytes); read only. */
typedef struct _QVFWirelessCapability {
    _QVFCamSettings header;   /* version 1, bodySize 16 */
    uint32_t capWord0;
    uint8_t capByte0;
    uint8_t capByte1;
    uint8_t capByte2;
    uint8_t capByte3;
    uint8_t capByte4;
    uint8_t capByte5;
    uint8_t reserved[2];      /* never written */
    uint32_t capWord1;
} _QVFWirelessCapability;

#define QVF_WIRELESS_CAP_BODY_SIZE 16u
#define QVF_WIRELESS_CAP_SIZE 24u

/* One station of a wireless site survey (56 bytes). */
typedef struct _QVFWirelessSiteSurInfo {
    char ssid[36];
    int32_t stationValue;     /* 0 to 255 */
    int32_t stationOption0;   /* 0 to 15, like the other three */
    int32_t stationOption1;
    int32_t stationOption2;
    int32_t stationOption3;
} _QVFWirelessSiteSurInfo;

/* The camera's wireless association (44 bytes; no settings header). */
typedef struct _QVFWirelessAssociatedStatus {
    int32_t assocWord0;
    int32_t assocWord1;
    char ssid[36];
} _QVFWirelessAssociatedStatus;

#define QVF_ASSOCIATED_STATUS_SIZE 44u

/* The camera's network status (44 bytes; no settings header). */
typedef struct _QVFCamNetworkStatus {
    int32_t statusWord0;
    char statusAddress0[16];  /* dotted-decimal text */
    int32_t statusWord1;
    char statusAddress1[16];
    int32_t statusWord2;
} _QVFCamNetworkStatus;

/* One network adapter of the host, as the last search saw it (144 bytes). */
typedef struct _QVFAdapterInfo {
    char name[64];            /* as the system names it, such as eth0 */
    char ipAddress[16];       /* dotted-decimal text; empty when it has none */
    char subnetMask[16];
    char broadcast[16];
    char gateway[16];         /* of a default route through it; empty when none */
    uint32_t ifIndex;         /* the system's index of the interface */
    int32_t searched;         /* QVF_ADAPTER_SEARCHED, or why the search left it out */
    MAC_ADDR hwAddress;
    uint8_t reserved[2];
} _QVFAdapterInfo;

#pragma pack(pop)

/* How the last search used an adapter. */
#define QVF_ADAPTER_NOT_SEARCHED 0  /* the search named another adapter, or named none */
#define QVF_ADAPTER_SEARCHED 1      /* the request went out of it */
#define QVF_ADAPTER_NOT_UP 2
#define QVF_ADAPTER_NO_CARRIER 3
#define QVF_ADAPTER_NO_ADDRESS 4    /* up, but without an IPv4 address */
#define QVF_ADAPTER_SEND_FAILED 5

/* Who holds an address on a camera's network (QVFCheckAddress). */
#define QVF_ADDRESS_FREE 0
#define QVF_ADDRESS_CAMERA 1        /* a camera the last search found reports it */
#define QVF_ADDRESS_HOST 2          /* this host, or a host on the link that answers for it */
#define QVF_ADDRESS_UNKNOWN 3       /* the link could not be asked, or had not settled in time */

/* The most addresses QVFCheckAddresses takes in one call. */
#define QVF_MOST_CHECKED_ADDRESSES 256

QVF_STATIC_ASSERT(sizeof(_QVFAdapterInfo) == 144, "adapter record is 144 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFAdapterInfo, ipAddress) == 64, "adapter record layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdapterInfo, subnetMask) == 80, "adapter record layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdapterInfo, broadcast) == 96, "adapter record layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdapterInfo, gateway) == 112, "adapter record layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdapterInfo, ifIndex) == 128, "adapter record layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdapterInfo, searched) == 132, "adapter record layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdapterInfo, hwAddress) == 136, "adapter record layout");

QVF_STATIC_ASSERT(sizeof(_QVFWirelessSettings) == QVF_WIRELESS_SIZE,
                  "wireless settings are 276 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, settingA) == 8, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, option0) == 12, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, ssid) == 16, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, settingB) == 52, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, option2) == 56, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, option1) == 60, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, option3) == 64, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, option4) == 68, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, option5) == 72, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, key1) == 76, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, key2) == 108, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, key3) == 140, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, key4) == 172, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, passphrase) == 204, "wireless settings layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSettings, option6) == 272, "wireless settings layout");
QVF_STATIC_ASSERT(sizeof(_QVFSimpleWireless) == QVF_SIMPLE_WIRELESS_SIZE,
                  "simple wireless settings are 132 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFSimpleWireless, simpleA) == 8, "simple wireless layout");
QVF_STATIC_ASSERT(offsetof(_QVFSimpleWireless, ssid) == 12, "simple wireless layout");
QVF_STATIC_ASSERT(offsetof(_QVFSimpleWireless, simpleB) == 48, "simple wireless layout");
QVF_STATIC_ASSERT(offsetof(_QVFSimpleWireless, simpleC) == 52, "simple wireless layout");
QVF_STATIC_ASSERT(offsetof(_QVFSimpleWireless, simpleD) == 56, "simple wireless layout");
QVF_STATIC_ASSERT(offsetof(_QVFSimpleWireless, simpleE) == 60, "simple wireless layout");
QVF_STATIC_ASSERT(offsetof(_QVFSimpleWireless, key) == 64, "simple wireless layout");
QVF_STATIC_ASSERT(sizeof(_QVFWirelessCapability) == QVF_WIRELESS_CAP_SIZE,
                  "wireless capability is 24 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessCapability, capWord0) == 8, "wireless capability layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessCapability, capByte0) == 12, "wireless capability layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessCapability, capByte5) == 17, "wireless capability layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessCapability, reserved) == 18, "wireless capability layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessCapability, capWord1) == 20, "wireless capability layout");
QVF_STATIC_ASSERT(sizeof(_QVFWirelessSiteSurInfo) == 56, "a survey station is 56 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSiteSurInfo, stationValue) == 36, "survey station layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSiteSurInfo, stationOption0) == 40, "survey station layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSiteSurInfo, stationOption1) == 44, "survey station layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSiteSurInfo, stationOption2) == 48, "survey station layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessSiteSurInfo, stationOption3) == 52, "survey station layout");
QVF_STATIC_ASSERT(sizeof(_QVFWirelessAssociatedStatus) == QVF_ASSOCIATED_STATUS_SIZE,
                  "association status is 44 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessAssociatedStatus, assocWord1) == 4,
                  "association status layout");
QVF_STATIC_ASSERT(offsetof(_QVFWirelessAssociatedStatus, ssid) == 8, "association status layout");
QVF_STATIC_ASSERT(sizeof(_QVFCamNetworkStatus) == 44, "network status is 44 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetworkStatus, statusAddress0) == 4, "network status layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetworkStatus, statusWord1) == 20, "network status layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetworkStatus, statusAddress1) == 24, "network status layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetworkStatus, statusWord2) == 40, "network status layout");

QVF_STATIC_ASSERT(sizeof(_QVFAdvNetwork) == QVF_ADVNETWORK_SIZE, "advanced network is 348 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, fieldMask) == 8, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, switch0) == 12, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, switch2) == 16, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, switch1) == 20, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, advText1) == 24, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, advText2) == 88, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, advByte) == 152, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, advText3) == 153, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, advText4) == 217, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, advText5) == 281, "advanced network layout");
QVF_STATIC_ASSERT(offsetof(_QVFAdvNetwork, reserved) == 345, "advanced network layout");
QVF_STATIC_ASSERT(sizeof(_QVFDatetime) == QVF_DATETIME_SIZE, "date and time is 104 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFDatetime, clockTime) == 8, "date and time layout");
QVF_STATIC_ASSERT(offsetof(_QVFDatetime, clockWord) == 12, "date and time layout");
QVF_STATIC_ASSERT(offsetof(_QVFDatetime, clockByte) == 16, "date and time layout");
QVF_STATIC_ASSERT(offsetof(_QVFDatetime, clockByte2) == 20, "date and time layout");
QVF_STATIC_ASSERT(offsetof(_QVFDatetime, clockText2) == 24, "date and time layout");
QVF_STATIC_ASSERT(offsetof(_QVFDatetime, reserved2) == 88, "date and time layout");
QVF_STATIC_ASSERT(sizeof(_QVFCamNetwork) == 84, "network record is 84 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetwork, ipAddress) == 4, "network record layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetwork, subnetMask) == 20, "network record layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetwork, gateway) == 36, "network record layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetwork, dns1) == 52, "network record layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamNetwork, dns2) == 68, "network record layout");
QVF_STATIC_ASSERT(sizeof(MAC_ADDR) == 6, "MAC_ADDR is 6 bytes");
QVF_STATIC_ASSERT(sizeof(_QVFCamSettings) == 8, "settings header is 8 bytes");
QVF_STATIC_ASSERT(sizeof(_QVFFinderResult) == 12, "command result is 12 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFFinderResult, resultValue) == 4, "command result layout");
QVF_STATIC_ASSERT(offsetof(_QVFFinderResult, waitTime) == 8, "command result layout");
QVF_STATIC_ASSERT(sizeof(_QVFCamInfo) == QVF_CAMINFO_SIZE, "camera information is 376 bytes");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, dhcpEnabled) == 8, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, ipAddress) == 12, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, subnetMask) == 28, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, gateway) == 44, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, dns1) == 60, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, dns2) == 76, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, flags2) == 92, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, flags1) == 93, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, cameraName) == 96, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, webPort) == 160, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, macAddress) == 164, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, identText1) == 170, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, identText2) == 234, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, modelName) == 298, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, identText3) == 330, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, identWord) == 362, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, identValue) == 364, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, clockTime) == 368, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, clockWord) == 372, "camera information layout");
QVF_STATIC_ASSERT(offsetof(_QVFCamInfo, clockByte) == 374, "camera information layout");

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QVF_FINDER_TYPES_H */
