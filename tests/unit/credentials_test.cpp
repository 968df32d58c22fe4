// The authentication field every authenticated request opens with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LANDAPObj.h"

namespace {

// Sets user and password texts on a camera object and checks the 128-byte field that MakeAuthField
// builds from them: two 64-byte slots, user first, each holding Base64 padded with zeros or cut.
// AuthField fills its buffer with 0xEE beforehand, so zeros found there were written by the call.
// HeldCredentials looks at the longer texts the object keeps, and the last test covers
// EncodeAuthValue, which builds the same layout without an object.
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
    // Cuts first and pads after, so text of 64 characters or more fills the slot with no
    // terminator.
    std::string slot = text.substr(0, 64);
    slot.resize(64, '\0');
    return slot;
}

// The Base64 text of n letters x, from the encodings of "xxx", "x" and
// "xx".
std::string EncodedXs(size_t n)
{
    // For 127 letters: 42 whole groups give 168 characters and the one left over adds "eA==", 172
    // in all.
    std::string text;
    for (size_t i = 0; i < n / 3; ++i)
        text += "eHh4";
    const char* tails[] = {"", "eA==", "eHg="};
    return text + tails[n % 3];
}

// A camera object showing what it holds beyond the 48 bytes of each text
// that the authentication field carries: the texts and their whole
// encodings.
class HeldCredentials : public CLANDAPObj {
public:
    std::string User() const { return userName; }
    std::string Password() const { return password; }
    // Read up to its terminator, so the encoding must be kept whole and terminated, unlike the
    // slot in the field.
    std::string EncodedUserText() const { return reinterpret_cast<const char*>(EncodedUser()); }
    std::string EncodedPasswordText() const
    {
        return reinterpret_cast<const char*>(EncodedPassword());
    }
};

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
    // The null user must also clear "admin" from the call before, not just leave the user
    // unchanged.
    camera.SetAuthentication(nullptr, "pw");
    std::vector<uint8_t> field = AuthField(camera);
    EXPECT_EQ(Slot(field, 0), std::string(64, '\0'));
    EXPECT_EQ(Slot(field, 1), Padded("cHc="));
}

TEST(Credentials, FortyEightBytesFillTheSlotAndLongerTextIsCut)
{
    // 48 bytes are 16 groups of three and give 16 * 4 = 64 characters, exactly a slot.
    std::string ppp;  // "ppp" in Base64, sixteen times: 64 characters
    for (int i = 0; i < 16; ++i)
        ppp += "cHBw";

    CLANDAPObj camera;
    camera.SetAuthentication("u", std::string(48, 'p').c_str());
    EXPECT_EQ(Slot(AuthField(camera), 1), ppp);

    // 49 bytes make 68 characters, of which the first 64 travel.
    camera.SetAuthentication("u", std::string(49, 'p').c_str());
    // The same slot as for 48 letters: the 49th only affects characters 65 to 68, which are cut.
    EXPECT_EQ(Slot(AuthField(camera), 1), ppp);
}

TEST(Credentials, TextsAreHeldAndEncodedToTheirFirst127Characters)
{
    struct Case {
        size_t given;
        size_t held;
    };
    // Both sides of the limit: 127 is kept whole, and 128 loses its last character.
    const Case cases[] = {{126, 126}, {127, 127}, {128, 127}, {200, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const std::string text(c.given, 'x');
        // The long text is tried in each place with "pw" in the other, whose encoding must come
        // out unharmed.
        HeldCredentials asUser, asPassword;
        asUser.SetAuthentication(text.c_str(), "pw");
        asPassword.SetAuthentication("pw", text.c_str());
        EXPECT_EQ(asUser.User(), std::string(c.held, 'x'));
        EXPECT_EQ(asUser.EncodedUserText(), EncodedXs(c.held));
        EXPECT_EQ(asUser.EncodedPasswordText(), "cHc=");
        EXPECT_EQ(asPassword.Password(), std::string(c.held, 'x'));
        EXPECT_EQ(asPassword.EncodedPasswordText(), EncodedXs(c.held));
        EXPECT_EQ(asPassword.EncodedUserText(), "cHc=");
    }
}

TEST(Credentials, NullLengthPointerWritesNothing)
{
    CLANDAPObj camera;
    camera.SetAuthentication("admin", "secret");
    std::vector<uint8_t> field(128, 0xEE);
    // The length pointer is checked before anything is written, so the field keeps its 0xEE bytes.
    camera.MakeAuthField(field.data(), nullptr);
    EXPECT_EQ(field, std::vector<uint8_t>(128, 0xEE));
}

TEST(Credentials, NewPairBlockEncodesEachTextIntoItsSlot)
{
    std::vector<uint8_t> block(128, 0xEE);
    // The text has 62 characters, so 21 groups and 84 Base64 characters; the 64 that fit encode
    // its first 48, up to "L".
    CLANDAPObj::EncodeAuthValue(block.data(), nullptr,
                                "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Slot(block, 0), std::string(64, '\0'));
    // 84 characters, cut to 64 with no terminator.
    EXPECT_EQ(Slot(block, 1), "YWJjZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXowMTIzNDU2Nzg5QUJDREVGR0hJSktM");

    // The block is used again on purpose: slot 1 is full of the earlier text, and an empty text
    // must zero all of it.
    CLANDAPObj::EncodeAuthValue(block.data(), "admin", "");
    EXPECT_EQ(Slot(block, 0), Padded("YWRtaW4="));
    EXPECT_EQ(Slot(block, 1), std::string(64, '\0'));
}

}  // namespace
