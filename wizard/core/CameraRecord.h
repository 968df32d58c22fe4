// The text record of one camera that the wizard hands to its page: the five
// arguments of the page's AddCameraList as script string literals.
#pragma once

#include <string>
#include <string_view>

#include "QVFLANFinderLib.h"

// ("name","MAC","address","port","flag"), e.g.
// ("Cam 1","001122AABBCC","192.168.1.20","80","1").
std::string CameraRecord(const _QVFCamInfo& info);

// `text` as a double-quoted script string literal that evaluates to exactly
// that text. Bytes that are not well-formed UTF-8 become U+FFFD. The literal
// itself is plain printable ASCII, so it survives any text channel.
std::string ScriptString(std::string_view text);

// Whether the camera's model name is `model`, without regard to (ASCII) case.
bool IsModel(const _QVFCamInfo& info, std::string_view model);

// A fixed-size text field up to its first NUL.
std::string_view FieldText(const char* field, size_t size);
