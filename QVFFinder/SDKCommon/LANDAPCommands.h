// The LANDAP commands the system sends, one entry each: code, name, port,
// wait, credentials, warning and reply rule. Header only, with no library
// symbols, so tools that speak of commands read the same table.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t LANDAP_PORT = 62976;          // 0xF600
constexpr uint16_t LANDAP_SERVICE_PORT = 62977;  // 0xF601, the Tilvo service

// Command codes sent by the system.
enum LANDAPCommand : uint16_t {
    LANDAP_CMD_DEVICE_INFO = 0xA1,
    LANDAP_CMD_SET_BASIC = 0xA2,
    LANDAP_CMD_VERIFY_AUTH = 0xA3,
    LANDAP_CMD_CHANGE_ADMIN = 0xA4,
    LANDAP_CMD_SUPPORTED = 0xA5,
    LANDAP_CMD_GET_ADV_NETWORK = 0xA6,
    LANDAP_CMD_SET_ADV_NETWORK = 0xA7,
    LANDAP_CMD_GET_WIRELESS = 0xA8,
    LANDAP_CMD_SET_WIRELESS = 0xA9,
    LANDAP_CMD_RESET = 0xAA,
    LANDAP_CMD_FACTORY_RESET = 0xAB,
    LANDAP_CMD_GET_DATETIME = 0xAC,
    LANDAP_CMD_SET_DATETIME = 0xAD,
    LANDAP_CMD_SITE_SURVEY = 0xAE,
    LANDAP_CMD_GET_SIMPLE_WIRELESS = 0xAF,
    LANDAP_CMD_SET_SIMPLE_WIRELESS = 0xB0,
    LANDAP_CMD_INIT_SITE_SURVEY = 0xB1,
    LANDAP_CMD_ASSOCIATED_STATUS = 0xB2,
    LANDAP_CMD_COMMIT = 0xC0,
    LANDAP_CMD_NETWORK_STATUS = 0xC9,
    LANDAP_CMD_TILVO_ENABLED = 0xD1,
    LANDAP_CMD_TILVO_ENABLE = 0xD2,
    LANDAP_CMD_TILVO_PROC_STATE = 0x102,
    LANDAP_CMD_TILVO_URL = 0x105,
};

// When a request says "Authentication information does not exist!".
enum class CredentialWarning : uint8_t {
    None,
    WhenBothMissing,    // neither a user name nor a password is held
    WhenEitherMissing,  // one of the two is not held
};

// How the camera object judges a command's reply.
enum class ReplyRule : uint8_t {
    DeviceInfo,  // a whole device information record from this camera
    Get,         // this camera's answer with error code 0; the body is copied out
    Action,      // the camera's result words become its last command result
    List,        // the supported command list, kept once read
    Own,         // a rule of its own: credential check, site survey, Tilvo state queries
};

struct LANDAPCommandInfo {
    uint16_t code;
    const char* name;         // the camera object's operation that sends it
    uint16_t port;
    uint16_t baseWaitMs;      // per attempt, before the random addition
    bool carriesCredentials;  // the body opens with the authentication field
    CredentialWarning warning;
    ReplyRule reply;
};

namespace landap_table {

using W = CredentialWarning;
using R = ReplyRule;
constexpr uint16_t kWait = 1800;
constexpr uint16_t kServiceWait = 2000;

// In order of code. The discovery sends 0xA1 too, with the search's own wait.
constexpr LANDAPCommandInfo kCommands[] = {
    {LANDAP_CMD_DEVICE_INFO, "UpdateCameraInfo", LANDAP_PORT, kWait, false, W::None, R::DeviceInfo},
    {LANDAP_CMD_SET_BASIC, "SetCameraSetting", LANDAP_PORT, kWait, true, W::None, R::Action},
    {LANDAP_CMD_VERIFY_AUTH, "VerifyAuthorization", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Own},
    {LANDAP_CMD_CHANGE_ADMIN, "ChangeAdminPassword", LANDAP_PORT, kWait, true, W::None, R::Action},
    {LANDAP_CMD_SUPPORTED, "GetSupportedCommand", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::List},
    {LANDAP_CMD_GET_ADV_NETWORK, "DoGetCameraAdvNetwork", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Get},
    {LANDAP_CMD_SET_ADV_NETWORK, "SetCameraAdvNetwork", LANDAP_PORT, kWait, true, W::None, R::Action},
    {LANDAP_CMD_GET_WIRELESS, "DoGetCameraWireless", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Get},
    {LANDAP_CMD_SET_WIRELESS, "SetCameraWireless", LANDAP_PORT, kWait, true, W::None, R::Action},
    {LANDAP_CMD_RESET, "ResetCamera", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Action},
    {LANDAP_CMD_FACTORY_RESET, "FactoryResetCamera", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Action},
    {LANDAP_CMD_GET_DATETIME, "GetCameraDatetime", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Get},
    {LANDAP_CMD_SET_DATETIME, "SetCameraDatetime", LANDAP_PORT, kWait, true, W::None, R::Action},
    {LANDAP_CMD_SITE_SURVEY, "GetWirelessSiteSurInfo", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Own},
    {LANDAP_CMD_GET_SIMPLE_WIRELESS, "GetCameraSimpleWireless", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Get},
    {LANDAP_CMD_SET_SIMPLE_WIRELESS, "SetCameraSimpleWireless", LANDAP_PORT, kWait, true, W::None, R::Action},
    {LANDAP_CMD_INIT_SITE_SURVEY, "InitWirelessSiteSurvey", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Action},
    {LANDAP_CMD_ASSOCIATED_STATUS, "GetWirelessAssociatedStatus", LANDAP_PORT, kWait, true, W::WhenEitherMissing, R::Get},
    {LANDAP_CMD_COMMIT, "CommitSettings", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Action},
    {LANDAP_CMD_NETWORK_STATUS, "QueryNetworkStatus", LANDAP_PORT, kWait, true, W::WhenBothMissing, R::Get},
    {LANDAP_CMD_TILVO_ENABLED, "GetTilvoEnabled", LANDAP_SERVICE_PORT, kServiceWait, false, W::None, R::Own},
    {LANDAP_CMD_TILVO_ENABLE, "EnableTilvo", LANDAP_SERVICE_PORT, kServiceWait, true, W::WhenBothMissing, R::Action},
    {LANDAP_CMD_TILVO_PROC_STATE, "TilvoQueryProcState", LANDAP_SERVICE_PORT, kServiceWait, false, W::None, R::Own},
    {LANDAP_CMD_TILVO_URL, "QueryTilvoURL", LANDAP_SERVICE_PORT, kServiceWait, true, W::WhenBothMissing, R::Get},
};

// A code the table does not list: nothing is known of it, so it goes as a
// bare header to the camera's own port and warns of nothing.
constexpr LANDAPCommandInfo kUnlisted = {0, "unlisted", LANDAP_PORT, kWait, false, W::None, R::Own};

}  // namespace landap_table

// Every command of the table, in order of code.
inline constexpr const auto& kLANDAPCommands = landap_table::kCommands;

// The table's entry for a code; landap_table::kUnlisted for one it does not
// list.
constexpr const LANDAPCommandInfo& LANDAPCommandOf(uint16_t code)
{
    for (const LANDAPCommandInfo& command : kLANDAPCommands)
        if (command.code == code)
            return command;
    return landap_table::kUnlisted;
}

// A camera lists the optional commands it has: the codes from the first
// after the list command itself to the last of the camera's own port (the
// Tilvo service's are not its to list). Codes between them that the table
// does not name are kept too, so a camera's newer commands still show.
struct CommandRange {
    uint16_t first;
    uint16_t last;
    constexpr bool Holds(uint16_t code) const { return code >= first && code <= last; }
};

template <std::size_t N>
constexpr CommandRange OptionalCommands(const LANDAPCommandInfo (&table)[N])
{
    CommandRange range = {0xFFFF, 0};
    for (const LANDAPCommandInfo& command : table) {
        if (command.code > LANDAP_CMD_SUPPORTED && command.code < range.first)
            range.first = command.code;
        if (command.port == LANDAP_PORT && command.code > range.last)
            range.last = command.code;
    }
    return range;
}

constexpr bool IsOptionalCommand(uint16_t code)
{
    return OptionalCommands(kLANDAPCommands).Holds(code);
}
