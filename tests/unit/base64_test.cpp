// Base64 as the credentials travel in it: known texts, white space, padding,
// and the bounds of both buffers.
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

// The bytes 0 to 255 in order, as Python's base64 module encodes them.
const std::string kEveryByteText =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
    "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9"
    "fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8"
    "vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7"
    "/P3+/w==";

TEST(Base64, EveryByteValueAtEveryTailLength)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // 252 bytes are 336 characters; then the last group, whole or padded.
    const Pair cases[] = {
        {all.substr(0, 254), kEveryByteText.substr(0, 336) + "/P0="},
        {all.substr(0, 255), kEveryByteText.substr(0, 340)},
        {all, kEveryByteText},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.data.size());
        EXPECT_EQ(Encode(c.data), c.text);
        EXPECT_EQ(Decode(c.text), c.data);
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
    EXPECT_EQ(Decode("=///"), std::string("\x03\xFF\xFF", 3));
    EXPECT_EQ(Decode("A///"), std::string("\x03\xFF\xFF", 3));
    EXPECT_EQ(Decode("/=//"), std::string("\xFC\x0F\xFF", 3));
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
