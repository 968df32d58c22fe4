// The camera clock as LANDAP time text: "YYYYMMDDhhmmss" in the host's
// local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace camsim {

std::string formatLandapTime(int64_t seconds);

// Nothing unless the text starts with 14 digits.
std::optional<int64_t> parseLandapTime(const std::string& text);

}  // namespace camsim
