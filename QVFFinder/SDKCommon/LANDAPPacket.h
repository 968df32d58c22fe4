// LANDAP wire records: the 22-byte header and its constants, the device
// information that answers command 0xA1 and the body of every other command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteOrder.h"
#include "LANDAPCommands.h"  // the command codes and ports
#include "QVFFinderTypes.h"  // MAC_ADDR

constexpr uint16_t LANDAP_REQUEST_MAGIC = 0xFDFD;
constexpr uint16_t LANDAP_REPLY_MAGIC = 0xFEEE;
constexpr uint16_t LANDAP_REQUEST_MARK = 0x7777;  // errorCode of a directed request
constexpr uint16_t LANDAP_PROTO_VERSION = 1;
constexpr unsigned LANDAP_HEADER_SIZE = 22;
constexpr unsigned LANDAP_PACKET_BUFFER_SIZE = 65536;
constexpr unsigned LANDAP_AUTH_FIELD_SIZE = 128;
constexpr unsigned LANDAP_AUTH_SLOT_SIZE = 64;

// Error codes of a reply that the system tells apart.
constexpr uint16_t LANDAP_ERR_SUCCESS = 0;
constexpr uint16_t LANDAP_ERR_CODE2 = 2;      // action commands report it as their own result
constexpr uint16_t LANDAP_ERR_NO_RETRY = 4;   // the exchange stops retrying

// FF:FF:FF:FF:FF:FF, the target of a discovery request.
extern const MAC_ADDR g_NULLMac;

bool MACEqual(const MAC_ADDR& a, const MAC_ADDR& b);

// The 22-byte header of every LANDAP datagram.
struct LANDAPHeader {
    Le16 magic;
    Le16 sequence;
    Le16 command;
    MAC_ADDR targetMAC;
    InAddr4 cameraIP;
    Le16 errorCode;
    Le16 protoVersion;
    Le16 bodyLength;
};

static_assert(sizeof(MAC_ADDR) == 6, "MAC_ADDR is 6 bytes");
static_assert(sizeof(LANDAPHeader) == LANDAP_HEADER_SIZE, "header is 22 bytes");
static_assert(offsetof(LANDAPHeader, magic) == 0, "header layout");
static_assert(offsetof(LANDAPHeader, sequence) == 2, "header layout");
static_assert(offsetof(LANDAPHeader, command) == 4, "header layout");
static_assert(offsetof(LANDAPHeader, targetMAC) == 6, "header layout");
static_assert(offsetof(LANDAPHeader, cameraIP) == 12, "header layout");
static_assert(offsetof(LANDAPHeader, errorCode) == 16, "header layout");
static_assert(offsetof(LANDAPHeader, protoVersion) == 18, "header layout");
static_assert(offsetof(LANDAPHeader, bodyLength) == 20, "header layout");

// A header followed by its body. A camera object keeps one in a 65536-byte
// buffer, so the body holds whatever fits behind the header.
struct _LANDAPPacket {
    LANDAPHeader header;
    uint8_t body[LANDAP_PACKET_BUFFER_SIZE - LANDAP_HEADER_SIZE];

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    unsigned datagramLength() const { return LANDAP_HEADER_SIZE + header.bodyLength.get(); }
};

static_assert(offsetof(_LANDAPPacket, body) == LANDAP_HEADER_SIZE, "body follows the header");
static_assert(sizeof(_LANDAPPacket) == LANDAP_PACKET_BUFFER_SIZE, "packet buffer size");

// Fills the header of a request.
void BuildRequestHeader(LANDAPHeader* header, uint16_t sequence, uint16_t command,
                        const MAC_ADDR& target, uint32_t cameraIP, uint16_t errorCode,
                        uint16_t bodyLength);

// Device information, the body of every reply to command 0xA1.
struct _LANDAP_Device_Info {
    char identText1[64];
    char identText2[64];
    char modelName[32];
    char identText3[32];
    Le16 identWord;
    Le32 identValue;
    MAC_ADDR macAddress;
    // From here to dhcpEnabled the layout is the basic settings body.
    char cameraName[64];
    InAddr4 ipAddress;
    Le16 webPort;
    uint8_t flags1;
    uint8_t flags2;
    InAddr4 subnetMask;
    InAddr4 gateway;
    InAddr4 dns1;
    InAddr4 dns2;
    uint8_t dhcpEnabled;
    // The first 19 bytes of the date/time record.
    char clockText[16];
    Le16 clockWord;
    uint8_t clockByte;
};

static_assert(sizeof(_LANDAP_Device_Info) == 312, "device information is 312 bytes");
static_assert(offsetof(_LANDAP_Device_Info, identText2) == 64, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, modelName) == 128, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, identText3) == 160, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, identWord) == 192, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, identValue) == 194, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, macAddress) == 198, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, cameraName) == 204, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, ipAddress) == 268, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, webPort) == 272, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, flags1) == 274, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, flags2) == 275, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, subnetMask) == 276, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, gateway) == 280, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, dns1) == 284, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, dns2) == 288, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, dhcpEnabled) == 292, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, clockText) == 293, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, clockWord) == 309, "device info layout");
static_assert(offsetof(_LANDAP_Device_Info, clockByte) == 311, "device info layout");

constexpr unsigned LANDAP_DEVICE_INFO_SIZE = sizeof(_LANDAP_Device_Info);
constexpr unsigned LANDAP_DEVICE_INFO_REPLY_SIZE = LANDAP_HEADER_SIZE + LANDAP_DEVICE_INFO_SIZE;  // 334

// Basic settings, the data of command 0xA2: bytes 204 to 292 of the device
// information.
struct _LANDAP_Basic_Set {
    char cameraName[64];
    InAddr4 ipAddress;
    Le16 webPort;
    uint8_t flags1;
    uint8_t flags2;
    InAddr4 subnetMask;
    InAddr4 gateway;
    InAddr4 dns1;
    InAddr4 dns2;
    uint8_t dhcpEnabled;
};

static_assert(sizeof(_LANDAP_Basic_Set) == 89, "basic settings are 89 bytes");
static_assert(offsetof(_LANDAP_Basic_Set, ipAddress) == 64, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, webPort) == 68, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, flags1) == 70, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, flags2) == 71, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, subnetMask) == 72, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, gateway) == 76, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, dns1) == 80, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, dns2) == 84, "basic settings layout");
static_assert(offsetof(_LANDAP_Basic_Set, dhcpEnabled) == 88, "basic settings layout");
static_assert(offsetof(_LANDAP_Device_Info, cameraName) + sizeof(_LANDAP_Basic_Set) ==
                  offsetof(_LANDAP_Device_Info, clockText),
              "basic settings are a slice of the device information");

// The new credentials of command 0xA4: two Base64 slots, as in the
// authentication field.
constexpr unsigned LANDAP_CHANGE_ADMIN_BODY_SIZE = 2 * LANDAP_AUTH_FIELD_SIZE;  // 256

// The body of an action reply: the camera's result words. Only the middle
// two are used.
struct LANDAPActionResult {
    Le32 word0;
    Le32 resultValue;
    Le32 waitTime;  // milliseconds the caller waits after a success
    Le32 word3;
};

static_assert(sizeof(LANDAPActionResult) == 16, "an action result is 16 bytes");
static_assert(offsetof(LANDAPActionResult, resultValue) == 4, "action result layout");
static_assert(offsetof(LANDAPActionResult, waitTime) == 8, "action result layout");

// A body of one word: an action reply's refusal code, or the credential
// check's answer (non-zero: accepted).
struct LANDAPResultWord {
    Le32 value;
};

static_assert(sizeof(LANDAPResultWord) == 4, "a result word is 4 bytes");

// Reply sizes the commands wait for, header included.
constexpr unsigned LANDAP_ACTION_REPLY_SIZE = LANDAP_HEADER_SIZE + sizeof(LANDAPActionResult);  // 38
constexpr unsigned LANDAP_VERIFY_REPLY_SIZE = LANDAP_HEADER_SIZE + sizeof(LANDAPResultWord);    // 26

// The supported command list reply: the codes, two bytes each, as many as
// its 262 bytes hold.
constexpr unsigned LANDAP_SUPPORTED_REPLY_SIZE = 262;
struct LANDAPCommandList {
    Le16 codes[(LANDAP_SUPPORTED_REPLY_SIZE - LANDAP_HEADER_SIZE) / 2];
};

static_assert(sizeof(LANDAPCommandList) == 240, "a command list holds 120 codes");

// Advanced network settings: the data of command 0xA7 and the start of the
// 0xA6 reply body.
struct _LANDAPAdvNetworkSettings {
    uint8_t textPairSet;  // 1 when a write carries advText1 and advText2
    char advText1[64];
    char advText2[64];
    uint8_t switches;     // bits 0 to 2: three on/off values
    uint8_t fieldMask;    // bits 0 to 2 select the switches, bit 3 the text pair
    uint8_t advByte;
    char advText3[64];
    char advText4[64];
    char advText5[64];
};

static_assert(sizeof(_LANDAPAdvNetworkSettings) == 324, "advanced settings are 324 bytes");
static_assert(offsetof(_LANDAPAdvNetworkSettings, advText1) == 1, "advanced settings layout");
static_assert(offsetof(_LANDAPAdvNetworkSettings, advText2) == 65, "advanced settings layout");
static_assert(offsetof(_LANDAPAdvNetworkSettings, switches) == 129, "advanced settings layout");
static_assert(offsetof(_LANDAPAdvNetworkSettings, fieldMask) == 130, "advanced settings layout");
static_assert(offsetof(_LANDAPAdvNetworkSettings, advByte) == 131, "advanced settings layout");
static_assert(offsetof(_LANDAPAdvNetworkSettings, advText3) == 132, "advanced settings layout");
static_assert(offsetof(_LANDAPAdvNetworkSettings, advText4) == 196, "advanced settings layout");
static_assert(offsetof(_LANDAPAdvNetworkSettings, advText5) == 260, "advanced settings layout");

// The 0xA6 reply body: the settings, then the DDNS provider names as one
// ";"-separated text.
struct _LANDAP_Get_AdvNetwork_Pack {
    _LANDAPAdvNetworkSettings settings;
    uint8_t providerListLength;  // 0: the reply carries no list
    char providerList[200];
};

static_assert(sizeof(_LANDAP_Get_AdvNetwork_Pack) == 525, "advanced network reply is 525 bytes");
static_assert(offsetof(_LANDAP_Get_AdvNetwork_Pack, providerListLength) == 324,
              "advanced network reply layout");
static_assert(offsetof(_LANDAP_Get_AdvNetwork_Pack, providerList) == 325,
              "advanced network reply layout");

// One DDNS provider name.
struct _stDDNSName {
    char name[128];
};

static_assert(sizeof(_stDDNSName) == 128, "a provider name entry is 128 bytes");

// Date and time: the 0xAC reply body and the data of command 0xAD. The
// first 19 bytes are laid out as the end of the device information.
struct _LANDAPDatetime {
    char clockText[16];
    Le16 clockWord;
    uint8_t clockByte;
    uint8_t clockByte2;
    char clockText2[64];
    uint8_t reserved[16];  // zero in requests
};

static_assert(sizeof(_LANDAPDatetime) == 100, "date and time record is 100 bytes");
static_assert(offsetof(_LANDAPDatetime, clockWord) == 16, "date and time layout");
static_assert(offsetof(_LANDAPDatetime, clockByte) == 18, "date and time layout");
static_assert(offsetof(_LANDAPDatetime, clockByte2) == 19, "date and time layout");
static_assert(offsetof(_LANDAPDatetime, clockText2) == 20, "date and time layout");
static_assert(offsetof(_LANDAPDatetime, reserved) == 84, "date and time layout");
static_assert(offsetof(_LANDAP_Device_Info, clockByte) - offsetof(_LANDAP_Device_Info, clockText) ==
                  offsetof(_LANDAPDatetime, clockByte),
              "the device information ends with the start of the date and time record");

// Wireless settings: the data of command 0xA9 and the start of the 0xA8
// reply body.
struct _LANDAPWirelessSettings {
    uint8_t settingA;
    uint8_t settingB;
    char ssid[36];
    Le32 packedOptions;  // option0 in bits 0-3 up to option6 in bits 24-27; bits 28-31 unused
    char key1[32];
    char key2[32];
    char key3[32];
    char key4[32];
    char passphrase[68];
};

static_assert(sizeof(_LANDAPWirelessSettings) == 238, "wireless settings are 238 bytes");
static_assert(offsetof(_LANDAPWirelessSettings, settingB) == 1, "wireless settings layout");
static_assert(offsetof(_LANDAPWirelessSettings, ssid) == 2, "wireless settings layout");
static_assert(offsetof(_LANDAPWirelessSettings, packedOptions) == 38, "wireless settings layout");
static_assert(offsetof(_LANDAPWirelessSettings, key1) == 42, "wireless settings layout");
static_assert(offsetof(_LANDAPWirelessSettings, key2) == 74, "wireless settings layout");
static_assert(offsetof(_LANDAPWirelessSettings, key3) == 106, "wireless settings layout");
static_assert(offsetof(_LANDAPWirelessSettings, key4) == 138, "wireless settings layout");
static_assert(offsetof(_LANDAPWirelessSettings, passphrase) == 170, "wireless settings layout");

constexpr unsigned LANDAP_WIRELESS_OPTION_COUNT = 7;
constexpr unsigned LANDAP_WIRELESS_OPTION_BITS = 4;

// What the camera can do wirelessly: the end of the 0xA8 reply body. It
// has no command of its own and cannot be written.
struct _LANDAPWirelessCapability {
    Le32 capWord0;
    uint8_t capByte0;
    uint8_t capByte1;
    uint8_t capByte2;
    uint8_t capByte3;
    uint8_t capByte4;
    uint8_t capByte5;
    Le32 capWord1;
};

static_assert(sizeof(_LANDAPWirelessCapability) == 14, "wireless capability is 14 bytes");
static_assert(offsetof(_LANDAPWirelessCapability, capByte0) == 4, "wireless capability layout");
static_assert(offsetof(_LANDAPWirelessCapability, capByte5) == 9, "wireless capability layout");
static_assert(offsetof(_LANDAPWirelessCapability, capWord1) == 10, "wireless capability layout");

// The 0xA8 reply body: settings, then capability.
struct _LANDAP_Get_Wireless_Pack {
    _LANDAPWirelessSettings settings;
    _LANDAPWirelessCapability capability;
};

static_assert(sizeof(_LANDAP_Get_Wireless_Pack) == 252, "wireless reply is 252 bytes");
static_assert(offsetof(_LANDAP_Get_Wireless_Pack, capability) == 238, "wireless reply layout");

// The short form of the wireless settings: the 0xAF reply body and the data
// of command 0xB0.
struct _LANDAPSimpleWireless {
    uint8_t simpleA;
    char ssid[36];
    int8_t simpleB;
    uint8_t simpleC;
    uint8_t simpleD;
    uint8_t simpleE;
    char key[67];
};

static_assert(sizeof(_LANDAPSimpleWireless) == 108, "simple wireless settings are 108 bytes");
static_assert(offsetof(_LANDAPSimpleWireless, ssid) == 1, "simple wireless layout");
static_assert(offsetof(_LANDAPSimpleWireless, simpleB) == 37, "simple wireless layout");
static_assert(offsetof(_LANDAPSimpleWireless, simpleC) == 38, "simple wireless layout");
static_assert(offsetof(_LANDAPSimpleWireless, simpleD) == 39, "simple wireless layout");
static_assert(offsetof(_LANDAPSimpleWireless, simpleE) == 40, "simple wireless layout");
static_assert(offsetof(_LANDAPSimpleWireless, key) == 41, "simple wireless layout");

// One station a site survey found.
struct _LANDAPWirelessStation {
    char ssid[33];
    uint8_t stationValue;
    Le16 stationOptions;  // stationOption0 in bits 0-3 up to stationOption3 in bits 12-15
};

static_assert(sizeof(_LANDAPWirelessStation) == 36, "a station is 36 bytes");
static_assert(offsetof(_LANDAPWirelessStation, stationValue) == 33, "station layout");
static_assert(offsetof(_LANDAPWirelessStation, stationOptions) == 34, "station layout");

// A 0xAE reply datagram: the header, n = (bodyLength - 4) / 36 stations,
// and a body whose last two bytes are the continuation marker. A camera
// with more stations than one datagram holds sends several.
constexpr unsigned LANDAP_SURVEY_MAX_STATIONS = 20;
constexpr unsigned LANDAP_SURVEY_TRAILER_SIZE = 4;
constexpr unsigned LANDAP_SURVEY_MARKER_SIZE = 2;
constexpr unsigned LANDAP_SURVEY_REPLY_SIZE =
    LANDAP_HEADER_SIZE + LANDAP_SURVEY_MAX_STATIONS * sizeof(_LANDAPWirelessStation) +
    LANDAP_SURVEY_TRAILER_SIZE;
constexpr uint16_t LANDAP_SURVEY_MORE_FOLLOWS = 0xFFFF;

static_assert(LANDAP_SURVEY_REPLY_SIZE == 746, "a survey datagram is at most 746 bytes");

// The 0xB2 reply body.
struct _tLANDAP_Wireless_AssociatedStatus {
    Le32 assocWord0;
    Le32 assocWord1;
    char ssid[36];
};

static_assert(sizeof(_tLANDAP_Wireless_AssociatedStatus) == 44, "association status is 44 bytes");
static_assert(offsetof(_tLANDAP_Wireless_AssociatedStatus, assocWord1) == 4,
              "association status layout");
static_assert(offsetof(_tLANDAP_Wireless_AssociatedStatus, ssid) == 8, "association status layout");

// The 0xC9 reply body.
struct _LANDAPNetworkStatus {
    Le32 statusWord0;
    InAddr4 statusAddress0;
    Le32 statusWord1;
    InAddr4 statusAddress1;
    Le32 statusWord2;
};

static_assert(sizeof(_LANDAPNetworkStatus) == 20, "network status is 20 bytes");
static_assert(offsetof(_LANDAPNetworkStatus, statusAddress0) == 4, "network status layout");
static_assert(offsetof(_LANDAPNetworkStatus, statusWord1) == 8, "network status layout");
static_assert(offsetof(_LANDAPNetworkStatus, statusAddress1) == 12, "network status layout");
static_assert(offsetof(_LANDAPNetworkStatus, statusWord2) == 16, "network status layout");

// The 0x105 reply body.
struct _TILVOURL {
    char url[64];
};

static_assert(sizeof(_TILVOURL) == 64, "the Tilvo URL is 64 bytes");

// The 0xD1 reply body and the data of command 0xD2.
struct _TILVOEnable {
    uint8_t enableFlag;
    uint8_t reserved[15];  // zero in requests
};

static_assert(sizeof(_TILVOEnable) == 16, "the Tilvo switch is 16 bytes");

// The 0x102 reply body.
struct _TILVOProcStatus {
    Le32 procState0;
    Le32 procState1;
    Le32 procState2;
    Le32 procState3;
};

static_assert(sizeof(_TILVOProcStatus) == 16, "the Tilvo process state is 16 bytes");
static_assert(offsetof(_TILVOProcStatus, procState1) == 4, "Tilvo process state layout");
static_assert(offsetof(_TILVOProcStatus, procState2) == 8, "Tilvo process state layout");
static_assert(offsetof(_TILVOProcStatus, procState3) == 12, "Tilvo process state layout");
