// The configuration's objects for the records cameras store or report:
// advanced network, wireless, survey stations, status and Tilvo.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LANDAPPacket.h"

namespace camsim {

// Turns JSON values of the configuration into the packet records that cameras store or report. The
// functions share one shape: value is the JSON to read and where is the path that names its place
// in the configuration. Records come back by value, so the caller owns them; the survey stations
// come as a list.
_LANDAPAdvNetworkSettings advNetworkFromJson(const nlohmann::json& value, const std::string& where);
_LANDAPWirelessSettings wirelessFromJson(const nlohmann::json& value, const std::string& where);
_LANDAPSimpleWireless simpleWirelessFromJson(const nlohmann::json& value, const std::string& where);
_LANDAPWirelessCapability capabilityFromJson(const nlohmann::json& value, const std::string& where);
std::vector<_LANDAPWirelessStation> stationsFromJson(const nlohmann::json& value, const std::string& where);
_tLANDAP_Wireless_AssociatedStatus associatedStatusFromJson(const nlohmann::json& value,
                                                            const std::string& where);
_LANDAPNetworkStatus networkStatusFromJson(const nlohmann::json& value, const std::string& where);
_TILVOProcStatus procStateFromJson(const nlohmann::json& value, const std::string& where);

}  // namespace camsim
