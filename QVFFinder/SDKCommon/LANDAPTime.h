// LANDAP time text: 14 digits of local time, "YYYYMMDDhhmmss", NUL-terminated
// in a 16-byte field. The seconds value counts from 1970-01-01 00:00 UTC.
// Both conversions use the host's local time zone, not the camera's.
#pragma once

#include <cstdint>

// Writes the local time of `*time` to `text` and returns 14. Returns 0 and
// writes nothing when `text` is null, `length` is below 16 or `time` is null.
int SystemTimeToLANDAPTime(uint32_t* time, char* text, int length);

// Reads the first 14 characters of `text` into `*time` and returns 14. Each
// group is read as atol reads it (a group without a leading digit is 0), and
// the fields are taken as local time, daylight saving as it was on that date;
// out-of-range fields carry over. Returns 0 and leaves `*time` untouched when either pointer is null
// or the text is shorter than 14 characters.
int LANDAPTimeToSystemTime(const char* text, uint32_t* time);
