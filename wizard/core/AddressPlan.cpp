// Checking a fixed address the page asks for against the host's network.
#include "AddressPlan.h"

#include "Ipv4.h"

namespace {

// A /31 or /32 leaves no network and broadcast pair; shorter than /8 is no
// home or office network.
constexpr uint32_t kWidestMask = 0xFF000000, kNarrowestMask = 0xFFFFFFFC;

}  // namespace

PlanProblem CheckPlan(const AddressPlan& plan, const HostNetwork& host, CheckedPlan& checked)
{
    const std::optional<uint32_t> address = ParseIpv4(plan.address);
    if (!address || IsSpecialAddress(*address)) return PlanProblem::BadAddress;
    const std::optional<uint32_t> mask = ParseIpv4(plan.mask);
    if (!mask || !IsNetmask(*mask) || *mask < kWidestMask || *mask > kNarrowestMask) return PlanProblem::BadMask;
    const HostNetwork camera{*address, *mask};
    // Each must be on the other's network, or one of them answers through
    // a gateway that may not be there.
    if (!host.Holds(*address) || !camera.Holds(host.address)) return PlanProblem::NotOnHostNetwork;
    if (camera.IsNetworkOrBroadcast(*address) || host.IsNetworkOrBroadcast(*address))
        return PlanProblem::BadAddress;
    if (*address == host.address) return PlanProblem::AddressTaken;

    uint32_t gateway = 0;
    if (!plan.gateway.empty()) {
        const std::optional<uint32_t> parsed = ParseIpv4(plan.gateway);
        if (!parsed || IsSpecialAddress(*parsed) || !camera.Holds(*parsed) ||
            camera.IsNetworkOrBroadcast(*parsed) || *parsed == *address)
            return PlanProblem::BadGateway;
        gateway = *parsed;
    }
    uint32_t dns = 0;
    if (!plan.dns.empty()) {
        const std::optional<uint32_t> parsed = ParseIpv4(plan.dns);
        if (!parsed || IsSpecialAddress(*parsed)) return PlanProblem::BadDns;
        dns = *parsed;
    }
    checked = {*address, *mask, gateway, dns};
    return PlanProblem::None;
}

const char* PlanProblemName(PlanProblem problem)
{
    switch (problem) {
    case PlanProblem::None: return "ok";
    case PlanProblem::BadAddress: return "bad-address";
    case PlanProblem::AddressTaken: return "address-taken";
    case PlanProblem::BadMask: return "bad-mask";
    case PlanProblem::NotOnHostNetwork: return "not-on-host-network";
    case PlanProblem::BadGateway: return "bad-gateway";
    case PlanProblem::BadDns: return "bad-dns";
    }
    return "bad-address";
}
