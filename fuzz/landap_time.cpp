// LANDAPTimeToSystemTime over any text, as a reply's clock field brings
// it: a text of 14 characters or more converts, a shorter one leaves the
// value alone; and a value converted to text and back gives the same text
// again, and the same value but in the hour a clock set back repeats, whose
// texts stand for two values.
#include <memory>

#include "Harness.h"
#include "LANCamFinder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A zone with daylight saving, so both offsets are exercised.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';

    uint32_t value = 0xDEADBEEF;
    int result = LANDAPTimeToSystemTime(text.get(), &value);
    if (std::strlen(text.get()) < 14) {
        HARNESS_CHECK(result == 0 && value == 0xDEADBEEF);
    } else {
        HARNESS_CHECK(result == 14);
    }

    if (size >= 4) {
        uint32_t seconds = static_cast<uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)) |
                           (static_cast<uint32_t>(data[3]) << 24);
        std::unique_ptr<char[]> field(new char[16]);
        HARNESS_CHECK(SystemTimeToLANDAPTime(&seconds, field.get(), 16) == 14);
        HARNESS_CHECK(std::strlen(field.get()) == 14);
        uint32_t back = 0;
        HARNESS_CHECK(LANDAPTimeToSystemTime(field.get(), &back) == 14);
        std::unique_ptr<char[]> again(new char[16]);
        HARNESS_CHECK(SystemTimeToLANDAPTime(&back, again.get(), 16) == 14);
        HARNESS_CHECK(std::strcmp(field.get(), again.get()) == 0);
        uint32_t diff = back - seconds;
        HARNESS_CHECK(diff == 0 || diff == 3600 || diff == static_cast<uint32_t>(-3600));
    }
    return 0;
}
