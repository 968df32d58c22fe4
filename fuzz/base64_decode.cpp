// Base64_Decode over any text: it writes at most three bytes per four
// characters and a NUL, and undoes Base64_Encode.
#include <memory>

#include "Harness.h"
#include "base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned int length = static_cast<unsigned int>(size);
    std::unique_ptr<unsigned char[]> text(new unsigned char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = 0;

    // Exactly as much room as the decoder may use.
    size_t room = 3 * (size / 4) + 1;
    std::unique_ptr<unsigned char[]> out(new unsigned char[room]);
    int written = Base64_Decode(text.get(), length, out.get());
    HARNESS_CHECK(written >= 0 && static_cast<size_t>(written) < room);
    HARNESS_CHECK(out[written] == 0);

    // The same bytes as data: encoding then decoding gives them back.
    std::unique_ptr<unsigned char[]> encoded(new unsigned char[4 * ((size + 2) / 3) + 1]);
    int encodedLength = Base64_Encode(text.get(), length, encoded.get());
    HARNESS_CHECK(encodedLength == static_cast<int>(4 * ((size + 2) / 3)));
    std::unique_ptr<unsigned char[]> back(new unsigned char[3 * (encodedLength / 4) + 1]);
    int decoded = Base64_Decode(encoded.get(), static_cast<unsigned>(encodedLength), back.get());
    HARNESS_CHECK(decoded == static_cast<int>(size));
    HARNESS_CHECK(size == 0 || std::memcmp(back.get(), data, size) == 0);
    return 0;
}
