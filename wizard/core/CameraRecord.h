// The record of one camera that the wizard hands to its page: the five
// texts of the page's AddCameraList, and the hardware address as the page
// names a camera by it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QVFLANFinderLib.h"

// name, MAC, address, port and flag, e.g.
// {"Cam 1", "001122AABBCC", "192.168.1.20", "80", "1"}.
std::vector<std::string> CameraRecord(const _QVFCamInfo& info);

// `text` as well-formed UTF-8: bytes that are not become U+FFFD each, so
// that the page receives every other character as it stands.
std::string PageText(std::string_view text);

// 001122AABBCC: six bytes as twelve upper-case hexadecimal digits.
std::string MacText(const MAC_ADDR& mac);
// The reverse, for twelve hexadecimal digits in either case.
std::optional<MAC_ADDR> ParseMac(std::string_view text);

// Whether the camera's model name is `model`, without regard to (ASCII) case.
bool IsModel(const _QVFCamInfo& info, std::string_view model);

// A fixed-size text field up to its first NUL.
std::string_view FieldText(const char* field, size_t size);
