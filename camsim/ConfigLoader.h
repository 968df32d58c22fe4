// Builds the cameras from a JSON document (the format is in README.md).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Camera.h"

namespace camsim {

struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws ConfigError naming the offending entry and field.
std::vector<Camera> camerasFromJson(const nlohmann::json& config);

// Text forms used in the configuration.
MAC_ADDR parseMac(const std::string& text);
std::string formatMac(const MAC_ADDR& mac);
uint32_t parseIPv4(const std::string& text);  // network order
std::vector<uint8_t> parseHex(const std::string& text);

}  // namespace camsim
