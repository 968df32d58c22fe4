// The empty common base, and the dotted text of an address with its size rules.
#include "BCCommon.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

BCCommon::BCCommon() {}

BCCommon::~BCCommon() {}

char* inet_ltoa(uint32_t address)
{
    in_addr in;
    in.s_addr = address;
    return inet_ntoa(in);
}

bool CopyDottedText(uint32_t address, char* text, short* size)
{
    const char* dotted = inet_ltoa(address);
    short length = static_cast<short>(std::strlen(dotted));
    bool fits = length < *size;  // signed
    if (fits)
        std::memcpy(text, dotted, static_cast<size_t>(length) + 1);
    *size = static_cast<short>(length + 1);
    return fits;
}
