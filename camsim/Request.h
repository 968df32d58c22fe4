// A LANDAP request as a camera sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "LANDAPPacket.h"

namespace camsim {

struct Request {
    uint16_t sequence = 0;
    uint16_t command = 0;
    uint16_t errorCode = 0;
    MAC_ADDR target{};
    std::vector<uint8_t> body;  // the bytes behind the header, whatever bodyLength says
    uint16_t localPort = LANDAP_PORT;  // camsim's port the request came in on

    // Addressed to every camera (target MAC FF:FF:FF:FF:FF:FF).
    bool isDiscovery() const;
};

// The request in `data`, or nothing if it is not one (too short for a
// header, or not the request magic).
std::optional<Request> parseRequest(const uint8_t* data, size_t length);

uint64_t macKey(const MAC_ADDR& mac);

}  // namespace camsim
