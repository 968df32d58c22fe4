// Single values of the JSON configuration (numbers, flags, texts,
// addresses), with errors that name where they are.
#include "ConfigValues.h"

#include <cerrno>
#include <cstdlib>

#include "ConfigLoader.h"

namespace camsim::config {

// Checks and converts single JSON values and walks the members of an object. Refused values end in
// fail, which throws a ConfigError with the path in front, so callers need no error check of their
// own. The path grows on the way down: where "camera" and key "ip" give "camera.ip".
void fail(const std::string& where, const std::string& what)
{
    throw ConfigError(where + ": " + what);
}

long long integer(const json& value, long long min, long long max, const std::string& where)
{
    long long n = 0;
    if (value.is_number_integer()) {
        n = value.get<long long>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an older error would
        // otherwise look like a bad number.
        errno = 0;
        // Base 0 goes by the prefix: "0xA1" gives 161, "161" gives 161 and "010" is octal, 8. In
        // "12x" the end pointer stops at the x, which refuses the text.
        n = std::strtoll(text.c_str(), &end, 0);
        if (text.empty() || *end != '\0' || errno != 0) fail(where, "not a number: " + text);
    } else {
        fail(where, "expected a number");
    }
    if (n < min || n > max)
        fail(where, std::to_string(n) + " is out of range " + std::to_string(min) + ".." +
                        std::to_string(max));
    return n;
}

bool boolean(const json& value, const std::string& where)
{
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer() && (value == 0 || value == 1)) return value == 1;
    fail(where, "expected true or false");
}

std::string text(const json& value, size_t maxLength, const std::string& where)
{
    if (!value.is_string()) fail(where, "expected a text");
    std::string s = value.get<std::string>();
    if (s.size() > maxLength) fail(where, "longer than " + std::to_string(maxLength) + " bytes");
    return s;
}

uint32_t address(const json& value, const std::string& where)
{
    if (!value.is_string()) fail(where, "expected an IPv4 address");
    try {
        return parseIPv4(value.get<std::string>());
    } catch (const ConfigError& e) {
        // Thrown again so that the message gains the path of the value.
        fail(where, e.what());
    }
}

void requireObject(const json& value, const std::string& where)
{
    if (!value.is_object()) fail(where, "expected an object");
}

void readFields(const json& object, const std::string& where, const FieldReader& take)
{
    requireObject(object, where);
    for (const auto& [key, value] : object.items()) {
        const std::string at = where + "." + key;
        if (!take(key, value, at)) fail(at, "unknown field");
    }
}

}  // namespace camsim::config
