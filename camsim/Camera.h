// What one emulated camera is: its settings, the commands it answers and the
// ways its replies deviate from correct ones.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "QVFLANFinderLib.h"  // MAC_ADDR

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
    std::optional<std::vector<uint8_t>> body;  // replaces the built-in body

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

struct Camera {
    MAC_ADDR mac{};
    std::string model;
    std::string name;
    uint32_t ip = 0;  // addresses in network order, as a socket holds them
    uint32_t mask = 0;
    uint32_t gateway = 0;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    uint16_t webPort = 80;
    uint8_t flags1 = 0;
    uint8_t flags2 = 0;
    bool dhcp = false;
    std::string clock = "now";  // "now" = host local time when answering
    std::string identText1;
    std::string identText2;
    std::string identText3;
    uint16_t identWord = 0;
    uint32_t identValue = 0;
    uint16_t clockWord = 0;
    uint8_t clockByte = 0;
    std::string user;
    std::string password;
    std::vector<uint16_t> supported;
    bool replyByBroadcast = false;

    RuleLayer faults;
    // An entry makes the camera answer that command even without a
    // built-in handler; its rules apply over the camera's own.
    std::map<uint16_t, RuleLayer> commands;
};

}  // namespace camsim
