// Base64 (RFC 4648, standard alphabet) for the credentials requests carry.
#include "base64.h"

namespace {

const char kDigits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 digit; -1 for "=", -2 for anything the decoder skips.
int DigitValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return -1;
    return -2;
}

}  // namespace

int Base64_Encode(unsigned char* data, unsigned int length, unsigned char* out)
{
    if (out == nullptr)
        return 0;
    if (data == nullptr)
        length = 0;

    unsigned char* p = out;
    unsigned int i = 0;
    // The bound is taken on length - i, which cannot wrap because i never passes length; i + 3
    // could overflow for lengths near the top of unsigned.
    for (; length - i >= 3; i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit digits from the top: 4D 61 6E gives 19,
        // 22, 5, 46, which is "TWFu".
        unsigned int bits = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        *p++ = kDigits[(bits >> 18) & 0x3F];
        *p++ = kDigits[(bits >> 12) & 0x3F];
        *p++ = kDigits[(bits >> 6) & 0x3F];
        *p++ = kDigits[bits & 0x3F];
    }
    if (i < length) {
        // One or two bytes remain, and the absent ones count as zero bits. A lone 4D gives digits
        // 19 and 16, then padding: "TQ==".
        bool two = length - i == 2;
        unsigned int bits = (data[i] << 16) | (two ? data[i + 1] << 8 : 0);
        *p++ = kDigits[(bits >> 18) & 0x3F];
        *p++ = kDigits[(bits >> 12) & 0x3F];
        *p++ = two ? kDigits[(bits >> 6) & 0x3F] : '=';
        *p++ = '=';
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

int Base64_Decode(unsigned char* text, unsigned int length, unsigned char* out)
{
    if (out == nullptr)
        return 0;
    if (text == nullptr)
        length = 0;

    unsigned char* p = out;
    int group[4];
    int filled = 0;
    for (unsigned int i = 0; i < length; ++i) {
        int v = DigitValue(text[i]);
        if (v == -2)
            continue;
        // Padding only means something at the end of a group; earlier it
        // stands for zero bits.
        if (v == -1 && filled < 2)
            v = 0;
        // Only the third and fourth places can hold -1, so the first byte of a group never needs a
        // padding test.
        group[filled++] = v;
        if (filled < 4)
            continue;

        *p++ = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
        // Tested before group[2] enters a shift, where -1 would set every bit. "TQ==" stops here
        // after (19 << 2) | (16 >> 4) = 4D.
        if (group[2] == -1)
            break;
        *p++ = static_cast<unsigned char>(((group[1] & 0x0F) << 4) | (group[2] >> 2));
        if (group[3] == -1)
            break;
        *p++ = static_cast<unsigned char>(((group[2] & 0x03) << 6) | group[3]);
        filled = 0;
    }
    *p = '\0';
    return static_cast<int>(p - out);
}
