// Text in the fixed-size character fields of the library's records.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

// The text up to the first NUL, never past the field's end.
template <size_t N> std::string FieldText(const char (&field)[N])
{
    size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// Clears the field and copies `text`, keeping room for the terminator.
template <size_t N> void PutText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
