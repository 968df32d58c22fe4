// Making the record of one camera that the page's AddCameraList gets.
#include "CameraRecord.h"

#include <cstddef>
#include <cstdio>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at text[i], advancing i past it. A byte that
// does not start a well-formed sequence is one U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i)
{
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and fail
    // the range tests below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // Sequence length, payload bits of the lead byte, smallest code point
    // the length may carry (anything below is an overlong form).
    size_t length = 0;
    char32_t cp = 0, min = 0;
    // For C3 A9 the lead gives 3 and the next byte 0x29, so the result is 3 << 6 | 0x29 = 0xE9. A
    // stray continuation byte, or a lead of 0xF8 and above, matches no branch and leaves the
    // length at 0.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    }
    // Checked before the loop, which would otherwise read past the end of a sequence that was cut
    // off.
    if (length == 0 || i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead is skipped, so the byte that broke the sequence is read afresh: C3 41
            // gives U+FFFD and then "A".
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum of 0x80, and is refused as overlong. Surrogates and
    // values above 0x10FFFF are not characters either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Needs no check of its own for invalid values, since NextCodePoint returns only encodable
    // code points.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint16_t LittleEndian16(const _QVFCamInfo& info, size_t offset)
{
    // Going by offset and single bytes makes the read independent of alignment and host byte
    // order: 90 1F gives 0x1F90, port 8080.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&info) + offset;
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view FieldText(const char* field, size_t size)
{
    size_t length = 0;
    while (length < size && field[length] != '\0') ++length;
    // The view points into the caller's field and lasts no longer than it does. A field filled to
    // the last byte has no NUL and is taken whole.
    return {field, length};
}

std::string PageText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The loop has no step of its own: NextCodePoint moves i on by at least one byte, so it ends.
    // The output may outgrow the reserved size, as one bad byte becomes three.
    for (size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
    return out;
}

std::string MacText(const MAC_ADDR& mac)
{
    const unsigned char* a = mac.addr;
    // Twelve digits and the closing NUL.
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    return text;
}

std::optional<MAC_ADDR> ParseMac(std::string_view text)
{
    // The exact length keeps every index below in range and rules out separators such as colons.
    if (text.size() != 12) return std::nullopt;
    MAC_ADDR mac = {};
    for (size_t i = 0; i < 6; ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        mac.addr[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return mac;
}

std::vector<std::string> CameraRecord(const _QVFCamInfo& info)
{
    const uint16_t webPort = LittleEndian16(info, offsetof(_QVFCamInfo, webPort));
    const bool flag = (info.flags1 & 0x02) != 0;
    // Callers pick fields by position (1 is the hardware address, 2 the IP address, 3 the port),
    // so a change of order must be made there too.
    return {PageText(FieldText(info.cameraName, sizeof info.cameraName)), MacText(info.macAddress),
            PageText(FieldText(info.ipAddress, sizeof info.ipAddress)), std::to_string(webPort), flag ? "1" : "0"};
}
bool IsModel(const _QVFCamInfo& info, std::string_view model)
{
    const std::string_view own = FieldText(info.modelName, sizeof info.modelName);
    // Equal lengths make this a comparison of whole names, not prefixes, and keep model[i] in
    // range.
    if (own.size() != model.size()) return false;
    for (size_t i = 0; i < own.size(); ++i) {
        if (AsciiLower(own[i]) != AsciiLower(model[i])) return false;
    }
    return true;
}
