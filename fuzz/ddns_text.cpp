// The DDNS provider text of an advanced settings reply: any text gives a
// list of names that each fit a name field.
#include <memory>
#include <string>

#include "Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text as a reply leaves it: at most the 200 characters of the
    // list field, cut at the first NUL.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';

    harness::Camera camera;
    camera.UpdateDDNSProviders(text.get());
    int count = camera.GetDDNSProvidersCount();
    size_t length = std::strlen(text.get());
    size_t pieces = length == 0 ? 0 : 1;
    for (size_t i = 0; i < length; ++i)
        pieces += text[i] == ';';
    HARNESS_CHECK(count == static_cast<int>(pieces));
    HARNESS_CHECK(camera.NeedUpdateDDNSList() == 0);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<char[]> name(new char[sizeof(_stDDNSName)]);
        int got = camera.GetDDNSProvider(i, name.get());
        HARNESS_CHECK(got >= 0 && got < static_cast<int>(sizeof(_stDDNSName)));
        HARNESS_CHECK(std::strlen(name.get()) == static_cast<size_t>(got));
    }
    char spare[sizeof(_stDDNSName)];
    HARNESS_CHECK(camera.GetDDNSProvider(count, spare) == -1);
    HARNESS_CHECK(camera.GetDDNSProvider(-1, spare) == -1);
    return 0;
}
