// Reading a LANDAP request as a camera sees it.
#include "Request.h"

#include <cstring>

#include "LANDAPPacket.h"

namespace camsim {

// Checks a datagram's length and magic, splits it into header fields and body, and packs a MAC
// address into a number that can be compared or used as a map key.
bool Request::isDiscovery() const
{
    return macKey(target) == 0xFFFFFFFFFFFFull;
}

std::optional<Request> parseRequest(const uint8_t* data, size_t length)
{
    if (length < LANDAP_HEADER_SIZE) return std::nullopt;
    LANDAPHeader header;
    // Copied out because the datagram's bytes need not be aligned for the header type.
    std::memcpy(&header, data, LANDAP_HEADER_SIZE);
    if (header.magic.get() != LANDAP_REQUEST_MAGIC) return std::nullopt;

    Request request;
    request.sequence = header.sequence.get();
    request.command = header.command.get();
    request.errorCode = header.errorCode.get();
    request.target = header.targetMAC;
    request.body.assign(data + LANDAP_HEADER_SIZE, data + length);
    return request;
}

uint64_t macKey(const MAC_ADDR& mac)
{
    uint64_t key = 0;
    // The first byte ends up highest: 00:00:00:00:01:02 gives 0x0102.
    for (unsigned char byte : mac.addr) key = (key << 8) | byte;
    return key;
}

}  // namespace camsim
