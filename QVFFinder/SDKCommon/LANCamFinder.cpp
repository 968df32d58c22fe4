// The LANDAP time text: conversions between a camera's clock text and seconds.
#include "LANDAPTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kTimeTextLength = 14;
constexpr int kTimeFieldSize = 16;

// One fixed-width group, converted as atol converts a text of just those
// characters.
long ReadGroup(const char* text, int offset, int width)
{
    char group[5] = {};
    std::memcpy(group, text + offset, static_cast<size_t>(width));
    return std::atol(group);
}

}  // namespace

int SystemTimeToLANDAPTime(uint32_t* time, char* text, int length)
{
    if (time == nullptr || text == nullptr || length < kTimeFieldSize)
        return 0;

    time_t seconds = static_cast<time_t>(*time);
    tm local;
    if (localtime_r(&seconds, &local) == nullptr)
        return 0;

    // A 32-bit count stays within the years 1969 to 2106, so the text is
    // always 14 characters; the scratch buffer only keeps the compiler from
    // assuming arbitrary field widths.
    char scratch[72];
    std::snprintf(scratch, sizeof scratch, "%04d%02d%02d%02d%02d%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    std::memcpy(text, scratch, kTimeTextLength + 1);
    return kTimeTextLength;
}

int LANDAPTimeToSystemTime(const char* text, uint32_t* time)
{
    if (text == nullptr || time == nullptr ||
        strnlen(text, kTimeTextLength) < static_cast<size_t>(kTimeTextLength))
        return 0;

    // The C library decides daylight saving for the text's own date, so a
    // clock read and written back gives the camera its own text again.
    tm fields = {};
    fields.tm_isdst = -1;
    fields.tm_year = static_cast<int>(ReadGroup(text, 0, 4) - 1900);
    fields.tm_mon = static_cast<int>(ReadGroup(text, 4, 2) - 1);
    fields.tm_mday = static_cast<int>(ReadGroup(text, 6, 2));
    fields.tm_hour = static_cast<int>(ReadGroup(text, 8, 2));
    fields.tm_min = static_cast<int>(ReadGroup(text, 10, 2));
    fields.tm_sec = static_cast<int>(ReadGroup(text, 12, 2));

    *time = static_cast<uint32_t>(std::mktime(&fields));
    return kTimeTextLength;
}
