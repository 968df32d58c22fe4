// The header view's reads, and the reply header built through the record.
#include "LandapView.h"

#include <cstring>
#include <stdexcept>
#include <string>

// Compares all six bytes of the address; a datagram without a whole header throws from targetMAC()
// instead of counting as no match.
bool LandapView::isFor(const uint8_t mac[6]) const
{
    const MAC_ADDR target = targetMAC();
    return std::memcmp(target.addr, mac, sizeof target.addr) == 0;
}

bool LandapView::isForEveryCamera() const
{
    static const uint8_t everyCamera[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return isFor(everyCamera);
}

std::vector<uint8_t> LandapView::body(size_t offset) const
{
    header();  // a datagram without a whole header has no body
    const size_t start = sizeof(LANDAPHeader) + offset;
    // An offset exactly at the end passes and gives an empty body; one byte further would put the
    // start iterator past the end.
    if (start > bytes.size())
        throw std::out_of_range("body offset " + std::to_string(offset) + " past a datagram of " +
                                std::to_string(bytes.size()) + " bytes");
    return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

LANDAPHeader LandapView::header() const
{
    if (!hasHeader())
        throw std::out_of_range("a datagram of " + std::to_string(bytes.size()) +
                                " bytes has no whole LANDAP header");
    LANDAPHeader header;
    // Copied out rather than cast in place, so the result does not depend on the vector's bytes or
    // their alignment afterwards.
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

std::vector<uint8_t> ReplyHeader(uint16_t sequence, uint16_t command, const uint8_t mac[6],
                                 uint16_t errorCode, uint16_t bodyLength)
{
    // Zeroed first, so that a header byte not set below goes out as zero.
    LANDAPHeader header = {};
    header.magic.set(LANDAP_REPLY_MAGIC);
    header.sequence.set(sequence);
    header.command.set(command);
    std::memcpy(header.targetMAC.addr, mac, sizeof header.targetMAC.addr);
    header.errorCode.set(errorCode);
    header.protoVersion.set(LANDAP_PROTO_VERSION);
    header.bodyLength.set(bodyLength);
    // The record's memory is itself the datagram's header, byte for byte, so it is copied out
    // whole.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&header);
    return std::vector<uint8_t>(raw, raw + sizeof header);
}

uint16_t Field16(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Both bytes must lie inside: of 4 bytes, offset 2 passes (4 > 4 is false) and offset 3
    // throws.
    if (offset + 2 > bytes.size())
        throw std::out_of_range("a 16-bit field at " + std::to_string(offset) + " of " +
                                std::to_string(bytes.size()) + " bytes");
    return le::load16(bytes.data() + offset);
}
