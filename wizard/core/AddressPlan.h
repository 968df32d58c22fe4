// A fixed address for a camera as the page asks for it, checked against
// the host's network before anything is sent: the camera must end up where
// this host reaches it.
#pragma once

#include <cstdint>
#include <string>

#include "Reachability.h"

struct AddressPlan {
    std::string address, mask;
    std::string gateway, dns;  // empty for none
};

// The plan as numbers; 0 for a gateway or a name server left out.
struct CheckedPlan {
    uint32_t address = 0, mask = 0, gateway = 0, dns = 0;
};

enum class PlanProblem {
    None,
    BadAddress,        // not an address, or one no device can be given
    AddressTaken,      // this host's own address
    BadMask,           // not a mask, or one leaving no room for hosts
    NotOnHostNetwork,  // this host and the camera would not share a network
    BadGateway,        // not on the camera's network, or the camera's own address
    BadDns,            // not an address a name server can have
};

// Checks `plan` against the network of the camera's adapter; fills
// `checked` when there is no problem.
PlanProblem CheckPlan(const AddressPlan& plan, const HostNetwork& host, CheckedPlan& checked);

// The word the page knows a problem by: "bad-address", "bad-mask", ...
const char* PlanProblemName(PlanProblem problem);
