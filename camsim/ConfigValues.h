// Reading single values of the JSON configuration, with errors that name
// where the value sits.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace camsim::config {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what);

// A number given as a JSON number or as text ("0xA1", "161", "-1").
long long integer(const json& value, long long min, long long max, const std::string& where);

template <typename T>
T unsignedOf(const json& value, const std::string& where, long long max = std::numeric_limits<T>::max())
{
    return static_cast<T>(integer(value, 0, max, where));
}

bool boolean(const json& value, const std::string& where);
std::string text(const json& value, size_t maxLength, const std::string& where);
uint32_t address(const json& value, const std::string& where);  // network order
void requireObject(const json& value, const std::string& where);

// Calls `take` for every member of an object; a member it refuses (returns
// false for) is an unknown field.
using FieldReader = std::function<bool(const std::string& key, const json& value, const std::string& at)>;
void readFields(const json& object, const std::string& where, const FieldReader& take);

// A text into a fixed field; one of exactly the field's size goes without NUL.
template <size_t N>
void textInto(char (&field)[N], const json& value, const std::string& where)
{
    const std::string s = text(value, N, where);
    std::memset(field, 0, N);
    std::memcpy(field, s.data(), s.size());
}

}  // namespace camsim::config
