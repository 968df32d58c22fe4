// The authentication field every authenticated request opens with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LANDAPObj.h"

namespace {

std::vector<uint8_t> AuthField(CLANDAPObj& camera)
{
    std::vector<uint8_t> field(LANDAP_AUTH_FIELD_SIZE, 0xEE);
    unsigned short length = 0;
    camera.MakeAuthField(field.data(), &length);
    EXPECT_EQ(length, 128);
    return field;
}

std::string Slot(const std::vector<uint8_t>& field, int slot)
{
    return std::string(field.begin() + 64 * slot, field.begin() + 64 * (slot + 1));
}

// Base64 text zero-padded to a 64-byte slot.
std::string Padded(const std::string& text)
{
    std::string slot = text.substr(0, 64);
    slot.resize(64, '\0');
    return slot;
}

TEST(Credentials, NewCameraSendsAnAllZeroField)
{
    CLANDAPObj camera;
    EXPECT_EQ(AuthField(camera), std::vector<uint8_t>(128, 0));
}

TEST(Credentials, FieldCarriesBase64OfBothTexts)
{
    CLANDAPObj camera;
    camera.SetAuthentication("admin", "secret");
    std::vector<uint8_t> field = AuthField(camera);
    EXPECT_EQ(Slot(field, 0), Padded("YWRtaW4="));
    EXPECT_EQ(Slot(field, 1), Padded("c2VjcmV0"));
}

TEST(Credentials, NullUserLeavesItsSlotZero)
{
    CLANDAPObj camera;
    camera.SetAuthentication("admin", "old");
    camera.SetAuthentication(nullptr, "pw");
    std::vector<uint8_t> field = AuthField(camera);
    EXPECT_EQ(Slot(field, 0), std::string(64, '\0'));
    EXPECT_EQ(Slot(field, 1), Padded("cHc="));
}

TEST(Credentials, FortyEightBytesFillTheSlotAndLongerTextIsCut)
{
    std::string ppp;  // "ppp" in Base64, sixteen times: 64 characters
    for (int i = 0; i < 16; ++i)
        ppp += "cHBw";

    CLANDAPObj camera;
    camera.SetAuthentication("u", std::string(48, 'p').c_str());
    EXPECT_EQ(Slot(AuthField(camera), 1), ppp);

    // 49 bytes make 68 characters, of which the first 64 travel.
    camera.SetAuthentication("u", std::string(49, 'p').c_str());
    EXPECT_EQ(Slot(AuthField(camera), 1), ppp);
}

TEST(Credentials, TextsAreHeldToTheirFirst127Characters)
{
    CLANDAPObj a, b;
    a.SetAuthentication(std::string(127, 'x').c_str(), "pw");
    b.SetAuthentication(std::string(128, 'x').c_str(), "pw");
    EXPECT_EQ(AuthField(a), AuthField(b));
}

TEST(Credentials, NullLengthPointerWritesNothing)
{
    CLANDAPObj camera;
    camera.SetAuthentication("admin", "secret");
    std::vector<uint8_t> field(128, 0xEE);
    camera.MakeAuthField(field.data(), nullptr);
    EXPECT_EQ(field, std::vector<uint8_t>(128, 0xEE));
}

TEST(Credentials, NewPairBlockEncodesEachTextIntoItsSlot)
{
    std::vector<uint8_t> block(128, 0xEE);
    CLANDAPObj::EncodeAuthValue(block.data(), nullptr, std::string(60, 'q').c_str());
    EXPECT_EQ(Slot(block, 0), std::string(64, '\0'));
    std::string slot = Slot(block, 1);
    EXPECT_EQ(slot.find('\0'), std::string::npos);  // 80 characters, cut to 64
    EXPECT_EQ(slot.substr(0, 4), "cXFx");
}

}  // namespace
