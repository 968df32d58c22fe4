// The record of one camera as the page receives it: its five texts, the
// name exactly as the camera gave it whatever bytes it holds, and the
// hardware address both ways.
#include <gtest/gtest.h>
#include <glib.h>

#include <cstring>
#include <string>
#include <vector>

#include "CameraInfo.h"
#include "core/CameraRecord.h"

namespace {

using Record = std::vector<std::string>;

struct RecordCase {
    _QVFCamInfo info;
    Record record;
};

// Prints the expected texts in place of the raw camera structure, so a failing case can be told by
// its name and address.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.record);
}

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, HoldTheFiveValuesAsTexts)
{
    EXPECT_EQ(CameraRecord(GetParam().info), GetParam().record);
}

// The port comes low byte first: 0x90, 0x1F is 0x1F90, which is 8080, and two 0xFF bytes give
// 65535. The last text follows bit 0x02 of the final argument alone: 0x02 and 0x06 have it and
// give "1", while 0x05 and 0xFD lack it and give "0". The 64-digit name must come through whole,
// without its last digit lost to a terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, Records,
    ::testing::Values(
        RecordCase{Camera("Cam 1", {{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}}, "192.168.1.20", 80, 0, 0x02),
                   {"Cam 1", "001122AABBCC", "192.168.1.20", "80", "1"}},
        RecordCase{Camera("c", {{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}}, "192.0.2.11", 0x90, 0x1F, 0x06),
                   {"c", "0A1B2C3D4E5F", "192.0.2.11", "8080", "1"}},
        RecordCase{Camera("c", {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}, "203.0.113.255", 0xFF, 0xFF, 0x05),
                   {"c", "FFFFFFFFFFFF", "203.0.113.255", "65535", "0"}},
        RecordCase{Camera("0123456789012345678901234567890123456789012345678901234567890123",
                          {{1, 2, 3, 4, 5, 6}}, "198.51.100.1", 0, 0, 0xFD),
                   {"0123456789012345678901234567890123456789012345678901234567890123", "010203040506",
                    "198.51.100.1", "0", "0"}}));

struct NameCase {
    const char* name;
    const char* seen;  // by the page; the name itself when null
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.name));
}

class Name : public ::testing::TestWithParam<NameCase> {};

// The page gets the name as a script string made from the text, which
// must be UTF-8; what it cannot carry becomes U+FFFD.
TEST_P(Name, ReachesThePageUnchanged)
{
    const _QVFCamInfo info =
        Camera(GetParam().name, {{0, 0x11, 0x22, 0xAA, 0xBB, 0xCC}}, "192.0.2.11", 80, 0, 2);
    // The name is the first of the five texts, and at() throws rather than reading past the end if
    // the record is empty.
    const std::string name = CameraRecord(info).at(0);
    // Takes the length explicitly, so the whole string is checked, and a NUL inside it would count
    // as invalid.
    EXPECT_TRUE(g_utf8_validate_len(name.data(), name.size(), nullptr));
    // Each byte that is not part of valid UTF-8 becomes its own U+FFFD. The cut sequence E3 82
    // therefore gives two of them, the surrogate ED A0 80 three and F4 90 80 80, past the last
    // code point, four.
    EXPECT_EQ(name, GetParam().seen ? GetParam().seen : GetParam().name);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Name, ::testing::Values(
    NameCase{"Cam \"front\" door", nullptr},
    NameCase{"back\\slash\\", nullptr},
    NameCase{"two\nlines\r\nand\ttab", nullptr},
    NameCase{"\x01\x1f\x7f controls", nullptr},
    NameCase{"\\\"); CloseWizard(); (\"", nullptr},
    NameCase{"'single' `tick` ${x}", nullptr},
    NameCase{"</script><b>", nullptr},
    NameCase{"玄関カメラ", nullptr},
    NameCase{"\xF0\x9F\x93\xB7 cam", nullptr},  // beyond 16 bits
    NameCase{"line\xE2\x80\xA8sep\xE2\x80\xA9", nullptr},
    NameCase{"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    NameCase{"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
    NameCase{"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    NameCase{"beyond U+10FFFF \xF4\x90\x80\x80", "beyond U+10FFFF \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    NameCase{"cut \xE3\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"}));
// clang-format on

TEST(HardwareAddress, ReadsTwelveHexDigitsInEitherCaseAndNothingElse)
{
    const MAC_ADDR mac = {{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}};
    // Writing gives upper case only, though reading below takes either case.
    EXPECT_EQ(MacText(mac), "0A1B2C3D4E5F");
    for (const char* text : {"0A1B2C3D4E5F", "0a1b2c3d4e5f"}) {
        const std::optional<MAC_ADDR> parsed = ParseMac(text);
        ASSERT_TRUE(parsed) << text;
        // Compares the six bytes themselves, so the digits must also land in the right order: "0A"
        // is the first byte and "5F" the last.
        EXPECT_EQ(std::memcmp(parsed->addr, mac.addr, 6), 0) << text;
    }
    // One digit short, one too many, separators, a letter past F and no text at all: each must
    // give an empty optional rather than a partly filled address.
    for (const char* text : {"0A1B2C3D4E5", "0A1B2C3D4E5F0", "0A:1B:2C:3D:4E:5F", "0A1B2C3D4E5G", ""})
        EXPECT_FALSE(ParseMac(text)) << text;
}

struct ModelCase {
    const char* field;
    const char* requested;
    bool same;
};

void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.field << " / " << c.requested;
}

class Model : public ::testing::TestWithParam<ModelCase> {};

// The cases try a prefix in both directions: "ABC-100" in the field does not match "ABC", nor the
// other way round. A comparison that stopped at the shorter text would pass one of them wrongly.
TEST_P(Model, ComparedWholeWithoutRegardToCase)
{
    // Zeroing the structure first leaves no stray bytes in the fields this test does not set.
    _QVFCamInfo info = {};
    CopyText(info.modelName, GetParam().field);
    EXPECT_EQ(IsModel(info, GetParam().requested), GetParam().same);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Model, ::testing::Values(
    ModelCase{"abc", "ABC", true},
    ModelCase{"XyZ-100w", "xYz-100W", true},
    ModelCase{"XYZ", "ABC", false},
    ModelCase{"ABC-100", "ABC", false},
    ModelCase{"ABC", "ABC-100", false},
    // a field full to its last byte has no NUL
    ModelCase{"MODEL-NAME-THAT-FILLS-32-BYTES-X", "model-name-that-fills-32-bytes-x", true}));
// clang-format on

}  // namespace
