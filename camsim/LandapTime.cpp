// The camera clock as LANDAP time text.
#include "LandapTime.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace camsim {

// Converts between epoch seconds and 14 digits of local time; both directions use the host's time
// zone, so a text must be read under the zone it was written in.
std::string formatLandapTime(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::optional<int64_t> parseLandapTime(const std::string& text)
{
    if (text.size() < 14) return std::nullopt;
    for (size_t i = 0; i < 14; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    auto number = [&](size_t at, size_t width) { return std::stoi(text.substr(at, width)); };
    std::tm local{};
    // tm counts years from 1900 and months from 0: "202403" gives 124 and 2.
    local.tm_year = number(0, 4) - 1900;
    local.tm_mon = number(4, 2) - 1;
    local.tm_mday = number(6, 2);
    local.tm_hour = number(8, 2);
    local.tm_min = number(10, 2);
    local.tm_sec = number(12, 2);
    local.tm_isdst = -1;  // the zone's own rule for that date
    // mktime carries fields that are out of range, so 30 February 2024 is read as 1 March.
    return static_cast<int64_t>(std::mktime(&local));
}

}  // namespace camsim
