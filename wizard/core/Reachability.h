// Whether this host can reach a camera's web page, judged from the
// camera's address and the network of the adapter the camera answered on.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "QVFLANFinderLib.h"

// An adapter's network: its own address and its mask.
struct HostNetwork {
    uint32_t address = 0;
    uint32_t mask = 0;

    bool Holds(uint32_t other) const { return (other & mask) == (address & mask); }
    // The network's own address and its broadcast address.
    bool IsNetworkOrBroadcast(uint32_t other) const { return (other & ~mask) == 0 || (other & ~mask) == ~mask; }
};

// The network of an adapter the library describes; nothing when it has no
// usable address or mask.
std::optional<HostNetwork> NetworkOf(const _QVFAdapterInfo& adapter);

enum class Reach {
    Reachable,
    NoAddress,         // 0.0.0.0, or no address at all
    Unusable,          // loopback, multicast, a network's or broadcast address
    HostsOwnAddress,   // this host's own address on that network
    OtherNetwork,      // outside the adapter's network
    SharedWithCamera,  // another camera reports the same address
};

// `host` is the adapter's network, when the library could say;
// `sharedWithCamera` whether another camera of the search reports the
// same address. Without the network, only what the address alone shows.
Reach ReachOf(std::string_view cameraAddress, const std::optional<HostNetwork>& host, bool sharedWithCamera);

// The word the page knows a reach by: "reachable", "no-address", ...
const char* ReachName(Reach reach);
