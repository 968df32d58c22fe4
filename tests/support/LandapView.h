// LANDAP datagrams as the tests see them: a typed view of the header
// fields through the library's own header record, a reply header for the
// peers the tests play, and a little-endian word for the fields past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LANDAPPacket.h"

// The header fields of the datagram in `bytes`, which must outlive the view.
// A field of a datagram shorter than a header throws std::out_of_range.
class LandapView {
public:
    explicit LandapView(const std::vector<uint8_t>& bytes) : bytes(bytes) {}
    // A view of a temporary would outlive its bytes.
    explicit LandapView(std::vector<uint8_t>&&) = delete;

    // Whether the bytes hold a whole header.
    bool hasHeader() const { return bytes.size() >= sizeof(LANDAPHeader); }
    bool isRequest() const { return hasHeader() && magic() == LANDAP_REQUEST_MAGIC; }
    bool isReply() const { return hasHeader() && magic() == LANDAP_REPLY_MAGIC; }

    uint16_t magic() const { return header().magic.get(); }
    uint16_t sequence() const { return header().sequence.get(); }
    uint16_t command() const { return header().command.get(); }
    MAC_ADDR targetMAC() const { return header().targetMAC; }
    uint16_t errorCode() const { return header().errorCode.get(); }
    uint16_t protoVersion() const { return header().protoVersion.get(); }
    uint16_t bodyLength() const { return header().bodyLength.get(); }

    // Whether the target is this camera, or every camera (FF:FF:FF:FF:FF:FF).
    bool isFor(const uint8_t mac[6]) const;
    bool isForEveryCamera() const;

    // The bytes past the header as they came, whatever bodyLength says,
    // from `offset` into the body on.
    std::vector<uint8_t> body(size_t offset = 0) const;

private:
    LANDAPHeader header() const;

    const std::vector<uint8_t>& bytes;
};

// A reply header as a camera sends it, for the peers the tests play.
std::vector<uint8_t> ReplyHeader(uint16_t sequence, uint16_t command, const uint8_t mac[6],
                                 uint16_t errorCode, uint16_t bodyLength);

// The little-endian 16-bit word at `offset` of `bytes`, for the fields of
// bodies and records; throws std::out_of_range past the end.
uint16_t Field16(const std::vector<uint8_t>& bytes, size_t offset);
