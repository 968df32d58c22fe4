// Decoding the Base64 credentials of a request.
#include "Base64.h"

namespace camsim {

namespace {

// Decodes Base64 one character at a time, collecting digit values in a group of four and writing
// three bytes whenever it is full. This function's -1 marks a character outside the alphabet,
// which makes decodeBase64 give up; blanks are skipped before they get here.
int digitValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text)
{
    std::string bytes;
    int group[4];
    int filled = 0;
    for (char c : text) {
        if (isBlank(c)) continue;
        if (c == '=') {
            // Two digits give one byte, three give two; padding earlier is no Base64.
            if (filled < 2) return std::nullopt;
            bytes += static_cast<char>((group[0] << 2) | (group[1] >> 4));
            if (filled == 3) bytes += static_cast<char>(((group[1] & 0x0F) << 4) | (group[2] >> 2));
            return bytes;
        }
        int value = digitValue(c);
        if (value < 0) return std::nullopt;
        group[filled++] = value;
        if (filled == 4) {
            // "TWFu" has the values 19, 22, 5 and 46: 76 | 1 = 77, 96 | 1 = 97 and 64 | 46 = 110,
            // which is "Man".
            bytes += static_cast<char>((group[0] << 2) | (group[1] >> 4));
            bytes += static_cast<char>(((group[1] & 0x0F) << 4) | (group[2] >> 2));
            bytes += static_cast<char>(((group[2] & 0x03) << 6) | group[3]);
            filled = 0;
        }
    }
    return bytes;
}

}  // namespace camsim
