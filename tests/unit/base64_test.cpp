#include "base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kGuard = 0xA5;
constexpr size_t kGuardSize = 8;

unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<unsigned char*>(const_cast<char*>(s.data()));
}

// Runs the encoder into a buffer of exactly 4 * ceil(n / 3) + 1 bytes plus a
// guard tail, and checks that the tail survives.
std::string Encode(const std::string& data)
{
    size_t size = 4 * ((data.size() + 2) / 3) + 1;
    std::vector<unsigned char> out(size + kGuardSize, kGuard);
    int n = Base64_Encode(Bytes(data), static_cast<unsigned int>(data.size()), out.data());
    EXPECT_GE(n, 0);
    EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    for (size_t i = size; i < out.size(); ++i)
        EXPECT_EQ(out[i], kGuard) << "encoder wrote past its bound at " << i;
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

// Same for the decoder, whose bound is (length / 4) * 3 + 1 bytes.
std::string Decode(const std::string& text, unsigned int length)
{
    size_t size = (length / 4) * 3 + 1;
    std::vector<unsigned char> out(size + kGuardSize, kGuard);
    int n = Base64_Decode(Bytes(text), length, out.data());
    EXPECT_GE(n, 0);
    EXPECT_LT(static_cast<size_t>(n), size);
    EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    for (size_t i = size; i < out.size(); ++i)
        EXPECT_EQ(out[i], kGuard) << "decoder wrote past its bound at " << i;
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

std::string Decode(const std::string& text)
{
    return Decode(text, static_cast<unsigned int>(text.size()));
}

struct Pair {
    std::string data;
    std::string text;
};

// RFC 4648 section 10, plus bytes whose digits are the last two of the
// standard alphabet.
const Pair kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xFB\xEF\xBE", 3), "++++"},
    {std::string("\xFF\xFF\xFF", 3), "////"},
    {std::string("\xFB\xFF", 2), "+/8="},
    {std::string("\0\0\0\0", 4), "AAAAAA=="},
};

TEST(Base64, EncodesKnownVectors)
{
    for (const Pair& v : kVectors) {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(Encode(v.data), v.text);
    }
}

TEST(Base64, DecodesKnownVectors)
{
    for (const Pair& v : kVectors) {
        SCOPED_TRACE(v.text);
        EXPECT_EQ(Decode(v.text), v.data);
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    for (size_t len = 254; len <= 256; ++len) {
        std::string data = all.substr(0, len);
        std::string text = Encode(data);
        EXPECT_EQ(text.size(), 4 * ((len + 2) / 3));
        EXPECT_EQ(Decode(text), data);
    }
}

TEST(Base64, SkipsWhiteSpaceAnywhere)
{
    const char* texts[] = {
        "Zm9v\r\nYmFy",
        "Zm\n9vYmFy",
        " Z\tm 9v\rY\nm F y ",
        "Zm9vYmFy\n",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Decode(t), "foobar");
    }
    EXPECT_EQ(Decode("Zm9vYg\r\n=="), "foob");
}

TEST(Base64, PaddingPosition)
{
    EXPECT_EQ(Decode("Zg=="), "f");
    EXPECT_EQ(Decode("Zg=A"), "f");  // a third-place "=" alone decides
    EXPECT_EQ(Decode("Zm8="), "fo");
    // In the first two places "=" is the digit 0, like "A".
    EXPECT_EQ(Decode("=///"), Decode("A///"));
    EXPECT_EQ(Decode("/=//"), Decode("/A//"));
    EXPECT_EQ(Decode("=///").size(), 3u);
}

TEST(Base64, LeftoverCharactersProduceNothing)
{
    EXPECT_EQ(Decode("Zm9vYmE"), "foo");
    EXPECT_EQ(Decode("Zm9vY"), "foo");
    EXPECT_EQ(Decode("Zg="), "");
    EXPECT_EQ(Decode("Zm9"), "");
    EXPECT_EQ(Decode("Zm9vYmFy", 7), "foo");  // only `length` characters count
}

TEST(Base64, StopsAfterPaddedGroup)
{
    EXPECT_EQ(Decode("Zg==Zm9v"), "f");
    EXPECT_EQ(Decode("Zm8=Zm9vYmFy"), "fo");
}

TEST(Base64, SkipsCharactersOutsideTheAlphabet)
{
    EXPECT_EQ(Decode("Zm9v!Ym*Fy"), "foobar");
    EXPECT_EQ(Decode("-_.~"), "");  // URL-safe digits are not digits here
    EXPECT_EQ(Decode(std::string("Zm\0" "9v", 5)), "foo");
}

TEST(Base64, NullPointers)
{
    unsigned char out[8];
    std::memset(out, kGuard, sizeof out);
    EXPECT_EQ(Base64_Encode(nullptr, 3, out), 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(Base64_Decode(nullptr, 4, out), 0);
    EXPECT_EQ(out[0], '\0');

    unsigned char data[] = "foo";
    EXPECT_EQ(Base64_Encode(data, 3, nullptr), 0);
    EXPECT_EQ(Base64_Decode(data, 3, nullptr), 0);
}

}  // namespace
