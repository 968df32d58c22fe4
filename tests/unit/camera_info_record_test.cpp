// The 376-byte exported camera information record.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "LANCamFinder.h"

namespace {

// Converts a sample device information block with WrapLANDAPCamInfo and checks the resulting
// record byte by byte. Wrap fills the record with a known byte first, so a test can tell written
// bytes from ones left alone. The fixture sets the time zone to UTC around each test, because the
// clock text becomes a Unix time and the expected number must not depend on the machine.
_LANDAP_Device_Info SampleInfo()
{
    _LANDAP_Device_Info info = {};
    // The whole field is filled with no terminator, so its first and last byte can both be looked
    // for in the record.
    std::memset(info.identText1, 'a', sizeof info.identText1);
    std::memset(info.identText2, 'b', sizeof info.identText2);
    std::strcpy(info.modelName, "ABC-100");
    std::memset(info.identText3, 'c', sizeof info.identText3);
    info.identWord.set(0x1234);
    info.identValue.set(0xA1B2C3D4);
    info.macAddress = {{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};
    std::strcpy(info.cameraName, "Cam 1");
    info.ipAddress.set(inet_addr("192.168.1.20"));
    info.webPort.set(8080);
    // The two flag bytes differ so that their exchange in the record shows.
    info.flags1 = 0x02;
    info.flags2 = 0x10;
    info.subnetMask.set(inet_addr("255.255.255.0"));
    info.gateway.set(inet_addr("192.168.1.1"));
    info.dns1.set(inet_addr("8.8.8.8"));
    info.dns2.set(inet_addr("255.255.255.255"));
    info.dhcpEnabled = 0x81;
    std::strcpy(info.clockText, "20260102030405");
    info.clockWord.set(0xBEEF);
    info.clockByte = 0x77;
    return info;
}

// Takes the block by value, so the converter works on a copy. The fill byte can be changed where
// 0xCC would not tell enough.
std::vector<uint8_t> Wrap(_LANDAP_Device_Info info, uint8_t fill = 0xCC)
{
    std::vector<uint8_t> record(QVF_CAMINFO_SIZE, fill);
    CLANCamFinder::WrapLANDAPCamInfo(record.data(), &info);
    return record;
}

class CameraInfoRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        savedTZ = tz ? tz : "";
        // Kept beside savedTZ because an unset TZ and an empty one both leave savedTZ empty, yet
        // must be restored differently.
        hadTZ = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        // Makes the C library take up the changed TZ; the same is needed after restoring it.
        tzset();
    }
    void TearDown() override
    {
        if (hadTZ)
            setenv("TZ", savedTZ.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string savedTZ;
    bool hadTZ = false;
};

TEST_F(CameraInfoRecord, FieldsLandAtTheirOffsetsLittleEndian)
{
    std::vector<uint8_t> r = Wrap(SampleInfo());
    // Three little-endian 32-bit words: 1, 0x170 = 368, and the DHCP byte 0x81, which arrives
    // whole and is not reduced to 0 or 1.
    const std::vector<uint8_t> head = {0x01, 0x00, 0x00, 0x00, 0x70, 0x01, 0x00, 0x00,
                                       0x81, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 12), head);
    EXPECT_STREQ(reinterpret_cast<char*>(&r[12]), "192.168.1.20");
    EXPECT_STREQ(reinterpret_cast<char*>(&r[28]), "255.255.255.0");
    EXPECT_STREQ(reinterpret_cast<char*>(&r[44]), "192.168.1.1");
    EXPECT_STREQ(reinterpret_cast<char*>(&r[60]), "8.8.8.8");
    EXPECT_STREQ(reinterpret_cast<char*>(&r[76]), "255.255.255.255");
    EXPECT_EQ(r[92], 0x10);  // the flag bytes change places
    EXPECT_EQ(r[93], 0x02);
    EXPECT_STREQ(reinterpret_cast<char*>(&r[96]), "Cam 1");
    // 8080 is 0x1F90, low byte first.
    EXPECT_EQ(r[160], 0x90);  // 8080
    EXPECT_EQ(r[161], 0x1F);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 164, r.begin() + 170),
              (std::vector<uint8_t>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    EXPECT_EQ(r[170], 'a');
    // 170 to 233 are the 64 bytes of identText1; identText2 follows directly, with no terminator
    // between them.
    EXPECT_EQ(r[233], 'a');
    EXPECT_EQ(r[234], 'b');
    EXPECT_STREQ(reinterpret_cast<char*>(&r[298]), "ABC-100");
    EXPECT_EQ(r[330], 'c');
    EXPECT_EQ(r[362], 0x34);
    EXPECT_EQ(r[363], 0x12);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 364, r.begin() + 368),
              (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(le::load32(&r[368]), 1767323045u);  // 2026-01-02 03:04:05 UTC
    EXPECT_EQ(r[372], 0xEF);
    EXPECT_EQ(r[373], 0xBE);
    EXPECT_EQ(r[374], 0x77);
}

TEST_F(CameraInfoRecord, UnwrittenBytesKeepTheCallersContent)
{
    std::vector<uint8_t> r = Wrap(SampleInfo());
    // After "192.168.1.20" and its terminator at 24.
    EXPECT_EQ(r[24], 0);
    // The address slot runs from 12 to 27. Twelve characters and a terminator use 12 to 24, and
    // the rest is not cleared.
    EXPECT_EQ(r[25], 0xCC);
    EXPECT_EQ(r[27], 0xCC);
    // Gaps between fields: 94 and 95 before the name at 96, 162 and 163 before the MAC address at
    // 164, and 375 at the very end.
    EXPECT_EQ(r[94], 0xCC);
    EXPECT_EQ(r[95], 0xCC);
    EXPECT_EQ(r[162], 0xCC);
    EXPECT_EQ(r[163], 0xCC);
    EXPECT_EQ(r[375], 0xCC);
}

TEST_F(CameraInfoRecord, ClockWithoutFourteenDigitsIsNotWritten)
{
    _LANDAP_Device_Info info = SampleInfo();
    std::memset(info.clockText, 0, sizeof info.clockText);
    // Another fill byte: the four bytes at 368 must still hold it, which also rules out a time
    // written as 0.
    std::vector<uint8_t> r = Wrap(info, 0x5A);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 368, r.begin() + 372),
              (std::vector<uint8_t>(4, 0x5A)));

    // Sixteen digits with no terminator: only the first fourteen count.
    std::memset(info.clockText, '1', sizeof info.clockText);
    std::memcpy(info.clockText, "20260102030405", 14);
    r = Wrap(info);
    EXPECT_EQ(le::load32(&r[368]), 1767323045u);
}

}  // namespace
