// Judging whether this host reaches a camera's web page.
#include "Reachability.h"

#include "CameraRecord.h"
#include "Ipv4.h"

// Turns the adapter's texts into a network and judges a camera's address against it. ReachOf
// returns the first verdict that fits: the address alone, then the network, then sharing. Without
// a network the middle tests are skipped.
std::optional<HostNetwork> NetworkOf(const _QVFAdapterInfo& adapter)
{
    const auto address = ParseIpv4(FieldText(adapter.ipAddress, sizeof adapter.ipAddress));
    const auto mask = ParseIpv4(FieldText(adapter.subnetMask, sizeof adapter.subnetMask));
    if (!address || !mask || !IsNetmask(*mask) || *address == 0) return std::nullopt;
    return HostNetwork{*address, *mask};
}

Reach ReachOf(std::string_view cameraAddress, const std::optional<HostNetwork>& host, bool sharedWithCamera)
{
    const std::optional<uint32_t> address = ParseIpv4(cameraAddress);
    if (!address || *address == 0) return Reach::NoAddress;
    if (IsSpecialAddress(*address)) return Reach::Unusable;
    if (host) {
        if (*address == host->address) return Reach::HostsOwnAddress;
        if (!host->Holds(*address)) return Reach::OtherNetwork;
        if (host->IsNetworkOrBroadcast(*address)) return Reach::Unusable;
    }
    return sharedWithCamera ? Reach::SharedWithCamera : Reach::Reachable;
}

const char* ReachName(Reach reach)
{
    switch (reach) {
    case Reach::Reachable: return "reachable";
    case Reach::NoAddress: return "no-address";
    case Reach::Unusable: return "unusable";
    case Reach::HostsOwnAddress: return "host-address";
    case Reach::OtherNetwork: return "other-network";
    case Reach::SharedWithCamera: return "shared-with-camera";
    }
    return "reachable";
}
