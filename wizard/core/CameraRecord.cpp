#include "CameraRecord.h"

#include <cstddef>
#include <cstdio>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at text[i], advancing i past it. A byte that
// does not start a well-formed sequence is one U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i)
{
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
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    }
    if (length == 0 || i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

void AppendUnitEscape(std::string& out, unsigned unit)
{
    char escape[7];
    std::snprintf(escape, sizeof escape, "\\u%04X", unit);
    out += escape;
}

uint16_t LittleEndian16(const _QVFCamInfo& info, size_t offset)
{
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
    return {field, length};
}

std::string ScriptString(std::string_view text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        switch (cp) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (cp >= 0x20 && cp < 0x7F) {
                out += static_cast<char>(cp);
            } else if (cp <= 0xFFFF) {
                AppendUnitEscape(out, static_cast<unsigned>(cp));
            } else {
                // Script strings are UTF-16: a surrogate pair.
                const char32_t v = cp - 0x10000;
                AppendUnitEscape(out, static_cast<unsigned>(0xD800 + (v >> 10)));
                AppendUnitEscape(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
            }
        }
    }
    return out + "\"";
}

std::string CameraRecord(const _QVFCamInfo& info)
{
    const unsigned char* mac = info.macAddress.addr;
    char macText[13];
    std::snprintf(macText, sizeof macText, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    const uint16_t webPort = LittleEndian16(info, offsetof(_QVFCamInfo, webPort));
    const bool flag = (info.flags1 & 0x02) != 0;

    return "(" + ScriptString(FieldText(info.cameraName, sizeof info.cameraName)) + "," +
           ScriptString(macText) + "," + ScriptString(FieldText(info.ipAddress, sizeof info.ipAddress)) +
           "," + ScriptString(std::to_string(webPort)) + "," + ScriptString(flag ? "1" : "0") + ")";
}

bool IsModel(const _QVFCamInfo& info, std::string_view model)
{
    const std::string_view own = FieldText(info.modelName, sizeof info.modelName);
    if (own.size() != model.size()) return false;
    for (size_t i = 0; i < own.size(); ++i) {
        if (AsciiLower(own[i]) != AsciiLower(model[i])) return false;
    }
    return true;
}
