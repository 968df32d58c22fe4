// IPv4 addresses as camfinder reasons about them: numbers in host byte
// order, this host's own addresses, those no camera may be given, and
// whether this host can reach a camera at its address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QVFLANFinderLib.h"

// "192.0.2.11" as 0xC000020B; nothing for text that is not four decimal octets.
std::optional<uint32_t> ParseIpv4(const std::string& text);
std::string Ipv4Text(uint32_t address);

// An address of one of this host's adapters.
struct HostAddress {
    uint32_t address;
    std::string adapter;  // "eth0"
};

// Every IPv4 address of this host, on every adapter, aliases and loopback
// included, as the system lists them now.
std::vector<HostAddress> HostAddresses();

// Why no camera can be given `address` on a network with the subnet mask
// `mask` ("the broadcast address of 192.0.2.0/24"); empty when one can.
std::string WhyNoCameraCanHave(uint32_t address, uint32_t mask,
                               const std::vector<HostAddress>& host);

// Whether this host can reach a camera at its address, judged as the
// wizard judges it: on the network of the adapter it answered on, or why not.
enum class Reach {
    Reachable,
    NoAddress,  // 0.0.0.0, or no address at all
    Unusable,  // loopback, multicast, a network's or broadcast address
    HostsOwnAddress,  // an address of this host
    OtherNetwork,  // outside the adapter's network
    SharedWithCamera,  // another camera reports the same address
};

// `adapter`: the one the camera answered on, when known; `sharedWithCamera`:
// whether another camera of the search reports the same address.
Reach ReachOf(const std::string& cameraAddress, const _QVFAdapterInfo* adapter,
              bool sharedWithCamera, const std::vector<HostAddress>& host);

// The word for it in the output: "reachable", "other-network", ...
const char* ReachName(Reach reach);
