// Small companions of the broadcast transport.
#pragma once

#include <cstdint>

class BCCommon {
public:
    BCCommon();
    ~BCCommon();
};

// Dotted-decimal text of an IPv4 address held in network order. The text
// lives in the socket library's shared static buffer and is overwritten by
// the next conversion, so callers copy it at once.
char* inet_ltoa(uint32_t address);

// Copies the dotted text of an address with the size rules of the text
// results: `*size` is the room on entry and the text's length plus one on
// return. False, with the text left alone, where it does not fit (a
// negative room holds nothing).
bool CopyDottedText(uint32_t address, char* text, short* size);
