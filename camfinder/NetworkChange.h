// A change of a camera's basic settings, as set-network, its --range and
// apply make it: the fields given, and a fixed address turns DHCP off.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QVFLANFinderLib.h"
#include "Report.h"

struct NetworkChange {
    _QVFCamInfo record{};  // the camera's record with the change, to be sent whole
    std::vector<std::string> keys;  // the fields changed; none when it has every value already
    std::string list;  // "address 192.0.2.60, DHCP off (a fixed address turns it off)"
    Json values = Json::object();  // key -> new value, for JSON

    bool Empty() const { return keys.empty(); }
};

// `values`: field key of CameraInfoFields() -> text as its option takes it.
// Values the camera already has are left out of the change.
NetworkChange PlanNetworkChange(const _QVFCamInfo& current,
                                const std::map<std::string, std::string>& values);

// The error in `text` for the field `key`, as its option would say it; empty when fine.
std::string CheckNetworkValue(const std::string& key, std::string& text);
