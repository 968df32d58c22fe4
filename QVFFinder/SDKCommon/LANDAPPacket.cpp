// The discovery target address and the builder of a request header.
#include "LANDAPPacket.h"

#include <cstring>

// Supplies the all-ones MAC address, a byte-wise MAC comparison and a request header builder that
// writes all eight fields, so a reused buffer keeps none of its old header.
const MAC_ADDR g_NULLMac = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

bool MACEqual(const MAC_ADDR& a, const MAC_ADDR& b)
{
    return std::memcmp(a.addr, b.addr, sizeof a.addr) == 0;
}

void BuildRequestHeader(LANDAPHeader* header, uint16_t sequence, uint16_t command,
                        const MAC_ADDR& target, uint32_t cameraIP, uint16_t errorCode,
                        uint16_t bodyLength)
{
    header->magic.set(LANDAP_REQUEST_MAGIC);
    header->sequence.set(sequence);
    header->command.set(command);
    header->targetMAC = target;
    header->cameraIP.set(cameraIP);
    header->errorCode.set(errorCode);
    header->protoVersion.set(LANDAP_PROTO_VERSION);
    // Excludes the header, which datagramLength() adds: 256 here makes a 278-byte datagram.
    header->bodyLength.set(bodyLength);
}
