// What one emulated camera is: its configuration, the settings its commands
// change, and the ways its replies deviate from correct ones.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LANDAPPacket.h"

namespace camsim {

// Deviations from a correct reply. Every field left empty means "behave
// correctly"; a layer above another replaces only the fields it sets.
struct ReplyRules {
    std::optional<bool> silent;
    std::optional<uint32_t> answerFrom;  // answer from the K-th request on (1 = always)
    std::optional<bool> answerTwice;
    std::optional<uint32_t> delayMs;
    std::optional<int32_t> sequenceDelta;
    std::optional<uint16_t> magic;
    std::optional<uint16_t> command;
    std::optional<uint16_t> protoVersion;
    std::optional<uint16_t> errorCode;
    std::optional<uint16_t> bodyLength;  // declared length, whatever the body is
    std::optional<uint32_t> cutTo;       // datagram bytes to send (cuts or zero-pads)
    std::optional<uint32_t> bodySize;    // resize the body, declared length follows
    std::optional<std::vector<uint8_t>> body;  // a configured answer instead of the camera's own
    std::optional<uint32_t> surveyStopAfter;   // datagrams of a several-datagram reply to send

    void overlay(const ReplyRules& above);
};

// Rules for all requests plus narrower ones for discovery (target MAC all
// FF) and for requests addressed to the camera's own MAC.
struct RuleLayer {
    ReplyRules all;
    ReplyRules discovery;
    ReplyRules directed;

    ReplyRules forRequest(bool isDiscovery) const;
};

// One zero-filled record shared by every camera that configures none.
template <typename Record>
std::shared_ptr<const Record> zeroRecord()
{
    static const std::shared_ptr<const Record> zero = std::make_shared<const Record>();
    return zero;
}

// What the settings commands change. The configured values are the factory
// settings. Records are shared until a command writes them, so thousands of
// cameras cost one copy.
struct CameraSettings {
    std::string name;
    uint32_t ip = 0;  // addresses in network order, as a socket holds them
    uint32_t mask = 0;
    uint32_t gateway = 0;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    uint16_t webPort = 80;
    bool dhcp = false;
    std::string user;
    std::string password;
    std::optional<std::string> clock;  // none: the host's local time when answering
    int64_t clockSetAt = 0;            // host time of the last clock set, 0 if none
    uint16_t clockWord = 0;
    uint8_t clockByte = 0;
    uint8_t clockByte2 = 0;
    std::string clockText2;
    std::shared_ptr<const _LANDAPAdvNetworkSettings> advNetwork = zeroRecord<_LANDAPAdvNetworkSettings>();
    std::shared_ptr<const _LANDAPWirelessSettings> wireless = zeroRecord<_LANDAPWirelessSettings>();
    std::shared_ptr<const _LANDAPSimpleWireless> simpleWireless = zeroRecord<_LANDAPSimpleWireless>();
    uint8_t tilvoEnabled = 0;
};

// What the camera reports that no command changes. Shared by the cameras of
// a generated group.
struct FixedAnswers {
    uint16_t authErrorCode = 1;  // answer to wrong credentials
    uint32_t lockAfter = 0;      // wrong attempts in a row that lock the camera; 0 never
    bool clockRuns = false;      // a set clock goes on from the set time
    uint32_t resultValue = 0;    // second word of every action reply
    uint32_t waitMs = 0;         // third word of every action reply ...
    std::map<uint16_t, uint32_t> waitMsByCommand;  // ... unless given for its command
    std::string ddnsProviders;
    std::optional<uint8_t> providerListLength;  // none: the text's length
    _LANDAPWirelessCapability wirelessCapability{};
    std::vector<_LANDAPWirelessStation> stations;
    _tLANDAP_Wireless_AssociatedStatus associatedStatus{};
    _LANDAPNetworkStatus networkStatus{};
    std::string tilvoUrl;
    _TILVOProcStatus tilvoProcState{};

    uint32_t waitMsFor(uint16_t command) const;
};

struct Camera {
    MAC_ADDR mac{};
    std::string model;
    std::string identText1;
    std::string identText2;
    std::string identText3;
    uint16_t identWord = 0;
    uint32_t identValue = 0;
    uint8_t flags1 = 0;
    uint8_t flags2 = 0;
    std::vector<uint16_t> supported;
    bool replyByBroadcast = false;

    CameraSettings factorySettings;
    std::shared_ptr<const FixedAnswers> answers = std::make_shared<const FixedAnswers>();

    RuleLayer faults;
    // An entry makes the camera answer that command even without a
    // built-in handler; its rules apply over the camera's own.
    std::map<uint16_t, RuleLayer> commands;
};

}  // namespace camsim
