// Base64 text to bytes, for the credentials in requests. camsim has its own
// decoder so it does not check the library with the library's code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace camsim {

// RFC 4648 digits with "=" padding; blanks and line breaks are skipped. A
// padded group ends the text, and an unfinished last group gives nothing.
// Nothing at all for a character that is not Base64.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace camsim
