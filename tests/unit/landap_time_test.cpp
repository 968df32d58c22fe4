/*
 * Converts between seconds since 1970 and the camera's 14-digit local time text, and checks
 * values, odd input and refusals. Both conversions depend on the time zone of the process, so each
 * test first creates a ScopedTZ and keeps it until its end. ToText and FromText wrap the two
 * library calls and also check the returned 14.
 */
#include "LANCamFinder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets the process's time zone for one test and puts the old one back.
class ScopedTZ {
public:
    // The constructor changes process-wide state, so two of these must not overlap on different
    // threads.
    explicit ScopedTZ(const char* zone)
    {
        // The text is copied because setenv may invalidate the pointer from getenv. An empty
        // optional means TZ was not set, which differs from set to an empty text.
        if (const char* old = std::getenv("TZ"))
            saved_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; changing the variable alone may not reach its
        // conversions.
        tzset();
    }
    ~ScopedTZ()
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

constexpr const char* kUTC = "UTC0";
// In this POSIX notation the sign is reversed: CET-1 is one hour ahead of UTC. Summer time runs
// from the last Sunday in March to the last Sunday in October.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

std::string ToText(uint32_t seconds)
{
    char text[16];
    // With the buffer filled, the zero at text[14] must have been written by the call.
    std::memset(text, 'X', sizeof text);
    EXPECT_EQ(SystemTimeToLANDAPTime(&seconds, text, sizeof text), 14);
    EXPECT_EQ(text[14], '\0');
    return std::string(text, strnlen(text, sizeof text));
}

uint32_t FromText(const char* text)
{
    // A start value that stands out if the call stores nothing.
    uint32_t seconds = 0xDEADBEEF;
    EXPECT_EQ(LANDAPTimeToSystemTime(const_cast<char*>(text), &seconds), 14);
    return seconds;
}

struct Case {
    uint32_t seconds;
    const char* text;
};

TEST(LANDAPTime, RoundTripsInUTC)
{
    ScopedTZ tz(kUTC);
    const Case cases[] = {
        {0u, "19700101000000"},
        {946684800u, "20000101000000"},
        {2145916800u, "20380101000000"},  // past the signed 32-bit range
        {4291747200u, "21060101000000"},
        {1700000000u, "20231114221320"},
        {4294967295u, "21060207062815"},  // largest unsigned 32-bit value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToText(c.seconds), c.text);
        EXPECT_EQ(FromText(c.text), c.seconds);
    }
}

TEST(LANDAPTime, TextIsReadWithTheDaylightSavingOfItsOwnDate)
{
    ScopedTZ tz(kBerlin);
    // Winter: CET both ways.
    EXPECT_EQ(ToText(1705320000u), "20240115130000");
    // 13:00 CET is 12:00 UTC.
    EXPECT_EQ(FromText("20240115130000"), 1705320000u);
    // Summer: CEST both ways, so a clock read and written back gives the
    // camera its own text again, round after round.
    EXPECT_EQ(ToText(1719835200u), "20240701140000");
    // The text carries no summer time mark. Read with the winter offset, 14:00 would become 13:00
    // UTC and be written back as 15:00, one more hour each round.
    EXPECT_EQ(FromText("20240701140000"), 1719835200u);
    std::string text = "20240701140000";
    for (int round = 0; round < 3; ++round)
        text = ToText(FromText(text.c_str()));
    EXPECT_EQ(text, "20240701140000");
}

TEST(LANDAPTime, GroupsReadLikeAtolAndCarryOver)
{
    ScopedTZ tz(kUTC);
    // The text is split into a four-digit year and five two-digit groups, and excess values carry
    // over. Minute -1 after 12:00 gives 11:59, which is 60 seconds less than 1709294400.
    const Case cases[] = {
        {1709294400u, "20240301120000"},
        {1704067200u, "20231301000000"},       // month 13: January next year
        {1701388800u, "20240001000000"},       // month 0: December before
        {1709208000u, "202403  120000"},       // blank day is 0: Feb 29
        {1709294400u, "2024030112ab00"},       // letters read 0
        {1709283600u, "20240301 9ab00"},       // leading blank accepted
        {1709294340u, "2024030112-100"},       // signed minute -1
        {1709296205u, "202403011230+5"},       // explicit plus sign
        {1709294405u, "2024030112005x"},       // stops at the first non-digit
        {1709294400u, "20240301120000Z99"},    // past the 14th is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FromText(c.text), c.seconds);
    }
}

TEST(LANDAPTime, ShortBufferWritesNothing)
{
    ScopedTZ tz(kUTC);
    uint32_t seconds = 0;
    char text[16];
    std::memset(text, 'X', sizeof text);
    // Fourteen digits and a terminator would fit in 15 bytes, but the call asks for 16.
    EXPECT_EQ(SystemTimeToLANDAPTime(&seconds, text, 15), 0);
    EXPECT_EQ(std::string(text, sizeof text), std::string(16, 'X'));
    EXPECT_EQ(SystemTimeToLANDAPTime(&seconds, text, 16), 14);
    EXPECT_STREQ(text, "19700101000000");
}

TEST(LANDAPTime, ShortTextLeavesValue)
{
    ScopedTZ tz(kUTC);
    uint32_t seconds = 12345;
    char text[] = "2024030112000";
    // Thirteen characters, one too few: nothing is converted from the part that is there.
    EXPECT_EQ(LANDAPTimeToSystemTime(text, &seconds), 0);
    EXPECT_EQ(seconds, 12345u);
    char empty[] = "";
    EXPECT_EQ(LANDAPTimeToSystemTime(empty, &seconds), 0);
    EXPECT_EQ(seconds, 12345u);
}

TEST(LANDAPTime, NullPointers)
{
    ScopedTZ tz(kUTC);
    uint32_t seconds = 12345;
    char text[16];
    std::memset(text, 'X', sizeof text);
    EXPECT_EQ(SystemTimeToLANDAPTime(&seconds, nullptr, 16), 0);
    EXPECT_EQ(SystemTimeToLANDAPTime(nullptr, text, 16), 0);
    EXPECT_EQ(std::string(text, sizeof text), std::string(16, 'X'));
    EXPECT_EQ(LANDAPTimeToSystemTime(nullptr, &seconds), 0);
    EXPECT_EQ(seconds, 12345u);
    // A good text, so the null output pointer is the reason for the 0.
    char valid[] = "20240301120000";
    EXPECT_EQ(LANDAPTimeToSystemTime(valid, nullptr), 0);
}

}  // namespace
