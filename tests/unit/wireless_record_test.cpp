// The exported wireless records and the camera's: option nibbles, byte
// values and texts in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ExportedRecords.h"

namespace {

// One set of seven options and the 32-bit word the camera must receive for it.
struct OptionsCase {
    const char* what;
    int32_t options[7];  // option0 to option6
    uint32_t packed;
};

// Option n takes bits 4n to 4n+3. 17 is 0x11: without the mask its upper 1 would be merged into
// option1, and 2 would become 3. In the last row 0x1F keeps F in bits 24-27 and loses the bit that
// would land in bit 28.
const OptionsCase kWrittenOptions[] = {
    {"each option in its own nibble", {1, 2, 3, 4, 5, 6, 7}, 0x07654321},
    {"17 is sent as 1 and its neighbour keeps its value", {17, 2, 0, 0, 0, 0, 0}, 0x00000021},
    {"a negative value gives its low 4 bits", {0, 0, 0, -1, 0, 0, 0}, 0x0000F000},
    {"option6 never reaches bits 28-31", {0, 0, 0, 0, 0, 0, 0x1F}, 0x0F000000},
};

// Takes the array by reference with its length, so a list of another size does not compile.
_QVFWirelessSettings ExportedWithOptions(const int32_t (&options)[7])
{
    _QVFWirelessSettings in = {};
    in.option0 = options[0];
    in.option1 = options[1];
    in.option2 = options[2];
    in.option3 = options[3];
    in.option4 = options[4];
    in.option5 = options[5];
    in.option6 = options[6];
    return in;
}

TEST(WirelessRecord, WrittenOptionsArePackedIntoTheirNibbles)
{
    for (const OptionsCase& c : kWrittenOptions) {
        _LANDAPWirelessSettings out;
        out = exported::UnwrapWirelessSettings(ExportedWithOptions(c.options));
        EXPECT_EQ(out.packedOptions.get(), c.packed) << c.what;
    }
}

TEST(WirelessRecord, ReadOptionsComeFromTheirNibblesAndTheTopBitsAreNotReported)
{
    _LANDAPWirelessSettings in = {};
    // Nibbles 0 to 6 hold 1 to 7, and the F on top must not appear in any option.
    in.packedOptions.set(0xF7654321);
    _QVFWirelessSettings out = {};
    exported::WrapWirelessSettings(&out, in);
    const int32_t read[7] = {out.option0, out.option1, out.option2, out.option3,
                             out.option4, out.option5, out.option6};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(read[i], i + 1) << "option" << i;
}

TEST(WirelessRecord, SettingBytesAreZeroExtendedAndCutToEightBits)
{
    _LANDAPWirelessSettings camera = {};
    // Both values have the top bit set. Read as signed bytes they would come out as -16 and -128
    // instead of 240 and 128.
    camera.settingA = 0xF0;
    camera.settingB = 0x80;
    _QVFWirelessSettings read = {};
    exported::WrapWirelessSettings(&read, camera);
    EXPECT_EQ(read.settingA, 240);
    EXPECT_EQ(read.settingB, 128);

    // Out-of-range values are cut, not refused or clamped: 0x1FF and -1 both end in the byte 0xFF.
    read.settingA = 0x1FF;
    read.settingB = -1;
    _LANDAPWirelessSettings written;
    written = exported::UnwrapWirelessSettings(read);
    EXPECT_EQ(written.settingA, 0xFF);
    EXPECT_EQ(written.settingB, 0xFF);
}

// The same byte 0xF0 goes into three neighbouring fields; simpleB alone is read as -16.
TEST(WirelessRecord, SimpleBIsTheOneSignedByte)
{
    _LANDAPSimpleWireless camera = {};
    camera.simpleA = 0xF0;
    camera.simpleB = static_cast<int8_t>(0xF0);
    camera.simpleC = 0xF0;
    _QVFSimpleWireless read = {};
    exported::WrapSimpleWireless(&read, camera);
    EXPECT_EQ(read.simpleA, 240);
    EXPECT_EQ(read.simpleB, -16);
    EXPECT_EQ(read.simpleC, 240);

    // Three values with the same low byte: -16, 240 and 0x1F0 all end in F0.
    for (int32_t value : {-16, 240, 0x1F0}) {
        _QVFSimpleWireless in = {};
        in.simpleB = value;
        _LANDAPSimpleWireless written;
        written = exported::UnwrapSimpleWireless(in);
        uint8_t byte;
        // Copies the raw bits, so the comparison does not depend on the sign of the field.
        std::memcpy(&byte, &written.simpleB, 1);
        EXPECT_EQ(byte, 0xF0) << value;
    }
}

TEST(WirelessRecord, ReadTextKeepsTheCallersBytesAfterItsTerminator)
{
    _LANDAPWirelessSettings camera = {};
    std::strcpy(camera.ssid, "home");
    std::memset(camera.passphrase, 'p', sizeof camera.passphrase);  // no terminator
    _QVFWirelessSettings read;
    // The fill marks bytes the call does not write.
    std::memset(&read, 0xCC, sizeof read);
    exported::WrapWirelessSettings(&read, camera);

    EXPECT_STREQ(read.ssid, "home");
    // "home" and its terminator take indexes 0 to 4, so 5 is the first byte that must still hold
    // the fill.
    EXPECT_EQ(static_cast<uint8_t>(read.ssid[5]), 0xCC);
    // A text that fills its field is cut so the caller still gets a terminated one.
    EXPECT_EQ(std::string(read.passphrase), std::string(67, 'p'));
}

TEST(WirelessRecord, WrittenTextIsCutToTheCamerasFieldAndZeroPadded)
{
    _QVFSimpleWireless in;
    // Here the fill stands for leftovers behind the caller's terminator, which must not be sent to
    // the camera.
    std::memset(&in, 0xCC, sizeof in);
    std::strcpy(in.ssid, "yard");
    std::memset(in.key, 'k', sizeof in.key);  // 68 characters, no terminator
    _LANDAPSimpleWireless written;
    written = exported::UnwrapSimpleWireless(in);

    // The length is given explicitly, so the zeros after the name are compared too: 4 characters
    // and 32 zeros fill the 36 bytes.
    EXPECT_EQ(std::string(written.ssid, sizeof written.ssid), "yard" + std::string(32, '\0'));
    // The last byte is kept for the terminator, so 66 of the 68 characters remain.
    EXPECT_EQ(std::string(written.key, sizeof written.key), std::string(66, 'k') + '\0');
}

}  // namespace
