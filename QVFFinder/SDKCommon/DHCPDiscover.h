// The DHCP server probe: its DHCPDISCOVER (300 bytes, field names of
// RFC 2131, multi-byte fields in network order) and its one exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QVFFinderTypes.h"  // MAC_ADDR

constexpr uint16_t kDHCPClientPort = 68;
constexpr uint16_t kDHCPServerPort = 67;

struct DHCPDiscover {
    uint8_t op;
    uint8_t htype;
    uint8_t hlen;
    uint8_t hops;
    uint8_t xid[4];
    uint8_t secs[2];
    uint8_t flags[2];
    uint8_t ciaddr[4];
    uint8_t yiaddr[4];
    uint8_t siaddr[4];
    uint8_t giaddr[4];
    uint8_t chaddr[16];
    uint8_t sname[64];
    uint8_t file[128];
    uint8_t magicCookie[4];
    uint8_t options[60];  // message type DISCOVER, end, then zeros
};

static_assert(sizeof(DHCPDiscover) == 300, "the probe is 300 bytes");
static_assert(offsetof(DHCPDiscover, xid) == 4, "DHCP layout");
static_assert(offsetof(DHCPDiscover, flags) == 10, "DHCP layout");
static_assert(offsetof(DHCPDiscover, chaddr) == 28, "DHCP layout");
static_assert(offsetof(DHCPDiscover, sname) == 44, "DHCP layout");
static_assert(offsetof(DHCPDiscover, file) == 108, "DHCP layout");
static_assert(offsetof(DHCPDiscover, magicCookie) == 236, "DHCP layout");
static_assert(offsetof(DHCPDiscover, options) == 240, "DHCP layout");

// A DISCOVER from this hardware address that asks for a broadcast answer.
// The transaction id is the same in every probe.
inline void BuildDHCPDiscover(DHCPDiscover* discover, const MAC_ADDR& mac)
{
    std::memset(discover, 0, sizeof *discover);
    discover->op = 1;     // BOOTREQUEST
    discover->htype = 1;  // Ethernet
    discover->hlen = 6;
    const uint8_t xid[4] = {0x83, 0x78, 0x32, 0xE8};
    std::memcpy(discover->xid, xid, sizeof xid);
    discover->flags[0] = 0x80;  // broadcast
    std::memcpy(discover->chaddr, mac.addr, sizeof mac.addr);
    const uint8_t cookie[4] = {99, 130, 83, 99};
    std::memcpy(discover->magicCookie, cookie, sizeof cookie);
    const uint8_t options[4] = {53, 1, 1, 255};  // message type DHCPDISCOVER, end
    std::memcpy(discover->options, options, sizeof options);
}

// What the probe came to.
enum class DHCPProbeResult { Answered, NoAnswer, CannotListen, CannotSend };

// Broadcasts a DISCOVER out of the interface with index `ifIndex` from the
// client port, which it shares with any DHCP client of the host, and waits
// for the first answer to it: a BOOTREPLY with this request's xid, the
// magic cookie and the adapter's hardware address, arriving on that
// interface. Its sender's address goes to `server`.
DHCPProbeResult ProbeDHCPServer(unsigned ifIndex, const MAC_ADDR& mac, uint32_t* server);

// Whether a datagram is an answer to the DISCOVER built for `mac`.
bool IsAnswerToDiscover(const unsigned char* datagram, size_t length, const MAC_ADDR& mac);
