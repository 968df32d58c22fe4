// What the files of built-in commands share: the families they add to the
// table and the helpers for request data, records and replies.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "CommandHandlers.h"

namespace camsim {

void addSettingsCommands(CommandHandlers& handlers);  // 0xA2-0xA4, 0xAA, 0xAB, 0xC0
void addNetworkCommands(CommandHandlers& handlers);   // 0xA6, 0xA7, 0xAC, 0xAD, 0xC9
void addWirelessCommands(CommandHandlers& handlers);  // 0xA8, 0xA9, 0xAE-0xB2
void addTilvoCommands(CommandHandlers& handlers);     // 0xD1, 0xD2, 0x102, 0x105

// A command's own data follows the authentication field.
constexpr size_t kDataOffset = LANDAP_AUTH_FIELD_SIZE;
constexpr size_t kActionBodySize = LANDAP_ACTION_REPLY_SIZE - LANDAP_HEADER_SIZE;

// The record at `offset` in the request body; bytes the request lacks read
// as zero.
template <typename Record>
Record requestRecord(const Request& request, size_t offset)
{
    Record record;
    std::memset(&record, 0, sizeof record);
    if (offset < request.body.size())
        std::memcpy(&record, request.body.data() + offset,
                    std::min(sizeof record, request.body.size() - offset));
    return record;
}

template <typename Record>
std::vector<uint8_t> bodyOf(const Record& record)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

// Texts fill their field; one of exactly the field's size goes without NUL.
template <size_t N>
void putText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

template <size_t N>
std::string textOf(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// The action reply: words 0, resultValue, waitTime (ms), 0.
HandlerResult actionReply(const LiveCamera& camera, uint16_t command);

// Runs `answer` for requests with the camera's credentials. Others get
// `refusalBodySize` zero bytes with the camera's authErrorCode, or error
// code 4 once the camera is locked.
CommandHandler authenticated(size_t refusalBodySize, CommandHandler answer);

}  // namespace camsim
