// Dotted IPv4 text to numbers and back, and the arithmetic of subnets.
#include "Ipv4.h"

// Keeps the first part of an address in the top byte, so that text, masks and ranges all become
// shifts and bit tests on one number.
std::optional<uint32_t> ParseIpv4(std::string_view text)
{
    uint32_t address = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
        const size_t start = at;
        unsigned value = 0;
        while (at < text.size() && at - start < 3 && text[at] >= '0' && text[at] <= '9')
            value = value * 10 + static_cast<unsigned>(text[at++] - '0');
        const size_t digits = at - start;
        // A lone 0 passes, 01 and 256 do not. A fourth digit stays unread and then fails the test
        // for the dot or the end.
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return std::nullopt;
        address = address << 8 | value;
    }
    if (at != text.size()) return std::nullopt;
    return address;
}

std::string Ipv4Text(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool IsNetmask(uint32_t mask)
{
    const uint32_t hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

bool IsSpecialAddress(uint32_t address)
{
    const uint32_t first = address >> 24;
    return first == 0 || first == 127 || first >= 224;
}
