// Wireless settings, simple wireless settings and capability through the
// exported functions, against camsim cameras.
#include <cstring>
#include <string>
#include <vector>

#include "QVFLANFinderLib.h"
#include "WireTest.h"

namespace {

// A body of `size` zero bytes that a test fills field by field.
struct Body {
    // The body starts out zeroed, so whatever a test leaves unset goes out as zero, and the
    // setters return the body itself so that calls can be chained. An offset plus the length
    // written there must stay within `size`.
    explicit Body(size_t size) : bytes(size, 0) {}
    Body& Text(size_t offset, const std::string& text)
    {
        // No terminator is copied. The zero byte that follows in the body ends the text, so a
        // shorter text must not be written over a longer one.
        std::memcpy(bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    Body& Byte(size_t offset, uint8_t value)
    {
        bytes[offset] = value;
        return *this;
    }
    Body& Word(size_t offset, uint32_t value)
    {
        // The word is stored lowest byte first whatever the host's own order: 0x11223344 at offset
        // 238 becomes 44 33 22 11 in bytes 238 to 241.
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(value >> (8 * i));
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// The camera's 252-byte wireless block: settings, then capability.
std::vector<uint8_t> WirelessBlock()
{
    // The settings take bytes 0 to 237 and the capability 238 to 251. The ssid has 36 bytes from
    // 2, the four keys 32 bytes each from 42, and the passphrase 68 bytes from 170. Each option is
    // four bits of the word at 38, lowest first, so 0xF7654321 gives 1 to 7 and leaves the F to no
    // option. The final `.bytes` copies the vector out before the temporary body goes.
    return Body(252)
        .Byte(0, 0x81)              // settingA
        .Byte(1, 0x02)              // settingB
        .Text(2, "garden")          // ssid
        .Word(38, 0xF7654321)       // options 1 to 7, and bits 28-31 set
        .Text(42, "key-one")
        .Text(170, "a long passphrase")
        .Word(238, 0x11223344)      // capWord0
        .Byte(242, 1).Byte(243, 2).Byte(244, 3).Byte(245, 4).Byte(246, 5).Byte(247, 6)
        .Word(248, 0xAABBCCDD)      // capWord1
        .bytes;
}

// A camera answering the wireless commands with `errorCode` explicitly 0,
// so that only the configured bytes decide.
json WirelessCamera(const std::string& mac, const json& commands)
{
    // The address is the same for each camera made here, so two cameras in one test have to differ
    // in their hardware address. `commands` maps a command code to the reply the camera gives to
    // it.
    json camera = Camera(mac, "Wireless", "192.0.2.101");
    camera["commands"] = commands;
    return camera;
}

class Wireless : public FinderTest {};

TEST_F(Wireless, SettingsAndCapabilityAreReadFromOneBlock)
{
    FindCamera(WirelessCamera(kMac, {{"0xA8", {{"body", Hex(WirelessBlock())}, {"errorCode", 0}}}}));

    _QVFWirelessSettings settings;
    // Filling with 0xCC first shows which bytes the call writes: one that still reads 0xCC
    // afterwards was left alone.
    std::memset(&settings, 0xCC, sizeof settings);
    uint32_t size = 300;
    OutputCapture output;
    ASSERT_EQ(QVFGetWireless(finder, 0, &settings.header, &size), 0);
    std::string printed = output.Finish();
    // The 300 given is more than the 276 needed (an 8-byte header and a 268-byte body). A size
    // that is large enough comes back unchanged, whereas one that is too small is replaced by the
    // size needed.
    EXPECT_EQ(size, 300u);
    EXPECT_EQ(settings.header.version, 1u);
    EXPECT_EQ(settings.header.bodySize, 268u);
    EXPECT_EQ(settings.settingA, 0x81);
    EXPECT_EQ(settings.settingB, 2);
    // Gathering the separate fields into an array lets one loop compare them. Option i must hold i
    // + 1, and an option 6 that took in the top four bits of the word would not be 7.
    const int32_t options[7] = {settings.option0, settings.option1, settings.option2,
                                settings.option3, settings.option4, settings.option5,
                                settings.option6};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(options[i], i + 1) << "option" << i;
    EXPECT_STREQ(settings.ssid, "garden");
    // "garden" fills bytes 0 to 5 and its terminator byte 6. Byte 7 keeping its 0xCC shows that
    // the text is copied as a string, without clearing the rest of the field.
    EXPECT_EQ(uint8_t(settings.ssid[7]), 0xCC);  // the caller's byte after the text
    EXPECT_STREQ(settings.key1, "key-one");
    EXPECT_STREQ(settings.key2, "");
    EXPECT_STREQ(settings.passphrase, "a long passphrase");
    EXPECT_EQ(CountLines(printed, "Authentication information does not exist!"), 1) << printed;

    _QVFWirelessCapability cap;
    std::memset(&cap, 0xCC, sizeof cap);
    size = sizeof cap;
    ASSERT_EQ(QVFGetWirelessCapability(finder, 0, &cap.header, &size), 0);
    EXPECT_EQ(cap.header.version, 1u);
    EXPECT_EQ(cap.header.bodySize, 16u);
    EXPECT_EQ(cap.capWord0, 0x11223344u);
    const uint8_t bytes[6] = {cap.capByte0, cap.capByte1, cap.capByte2,
                              cap.capByte3, cap.capByte4, cap.capByte5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bytes[i], i + 1) << "capByte" << i;
    // The two reserved bytes exist in the caller's structure alone. On the wire capWord1 at 248
    // follows the six single bytes at 242 to 247 directly, so the read has nothing to put here.
    EXPECT_EQ(cap.reserved[0], 0xCC);
    EXPECT_EQ(cap.reserved[1], 0xCC);
    EXPECT_EQ(cap.capWord1, 0xAABBCCDDu);

    // Both reads send the same 0xA8 request: the header and a
    // 128-byte authentication field, empty here.
    std::vector<LoggedDatagram> sent = DirectedRequests(0xA8);
    // Two requests for two reads show that the second read asks the camera again, although the
    // first reply already carried the capability.
    ASSERT_EQ(sent.size(), 2u);
    for (const LoggedDatagram& d : sent) {
        // 150 bytes are the 22-byte header and the 128-byte authentication field.
        ASSERT_EQ(d.bytes.size(), 150u);
        EXPECT_EQ(d.header().errorCode(), 0x7777);
        EXPECT_EQ(d.header().bodyLength(), 128);
        EXPECT_EQ(d.header().body(), std::vector<uint8_t>(128, 0));
        EXPECT_EQ(d.localPort, 62976);
    }
}

TEST_F(Wireless, SmallContainerIsRefusedBeforeAnythingIsSent)
{
    FindCamera(WirelessCamera(kMac, {}));
    struct Case {
        const char* what;
        int (*get)(QVFFinderHandle, int, _QVFCamSettings*, uint32_t*);
        uint32_t given;
        int expected;
        uint32_t needed;
    };
    // Each size is one byte short of what the call needs, apart from the plain 0. The capability
    // read has its own code for this, -6 where the other two give -4.
    const Case cases[] = {
        {"wireless settings", QVFGetWireless, 275, -4, 276},
        {"wireless capability", QVFGetWirelessCapability, 23, -6, 24},
        {"simple wireless", QVFGetSimpleWireless, 131, -4, 132},
        {"size 0", QVFGetWireless, 0, -4, 276},
    };
    for (const Case& c : cases) {
        uint8_t container[300];
        std::memset(container, 0xCC, sizeof container);
        uint32_t size = c.given;
        EXPECT_EQ(c.get(finder, 0, reinterpret_cast<_QVFCamSettings*>(container), &size),
                  c.expected)
            << c.what;
        // The refused call writes the size it needs back to the caller, so a caller can ask with 0
        // and then allocate: 0 comes back as 276.
        EXPECT_EQ(size, c.needed) << c.what;
        EXPECT_EQ(container[0], 0xCC) << c.what;
        EXPECT_EQ(c.get(finder, 0, reinterpret_cast<_QVFCamSettings*>(container), nullptr), -1)
            << c.what;
        // By now `size` holds the needed size from the first call, so the -1 comes from the index:
        // there is one camera, at index 0.
        EXPECT_EQ(c.get(finder, 1, reinterpret_cast<_QVFCamSettings*>(container), &size), -1)
            << c.what;
    }
    EXPECT_EQ(Received(1).size(), 1u);  // the discovery alone
}

TEST_F(Wireless, BlockOfTheWrongLengthFailsBothReads)
{
    // A whole 274-byte reply whose header declares 251 body bytes.
    FindCamera(WirelessCamera(
        kMac, {{"0xA8", {{"body", Hex(WirelessBlock())}, {"bodyLength", 251}, {"errorCode", 0}}}}));

    _QVFWirelessSettings settings;
    std::memset(&settings, 0xCC, sizeof settings);
    uint32_t size = sizeof settings;
    EXPECT_EQ(QVFGetWireless(finder, 0, &settings.header, &size), -1);
    // The header is written before the request; the body stays as it was.
    EXPECT_EQ(settings.header.version, 1u);
    EXPECT_EQ(settings.header.bodySize, 268u);
    // The 0xCC here shows that the reply's length is checked before any of its text is copied out.
    EXPECT_EQ(uint8_t(settings.ssid[0]), 0xCC);

    _QVFWirelessCapability cap;
    std::memset(&cap, 0xCC, sizeof cap);
    size = sizeof cap;
    EXPECT_EQ(QVFGetWirelessCapability(finder, 0, &cap.header, &size), -1);
    EXPECT_EQ(cap.header.bodySize, 16u);
    EXPECT_EQ(cap.capWord0, 0xCCCCCCCCu);
    EXPECT_EQ(DirectedRequests(0xA8).size(), 2u);  // one request each, no retries
}

// Two cameras answer the write commands, one accepting them and one replying with an error code,
// so a test can send the same settings to both and compare the outcomes.
class WirelessWrite : public FinderTest {
protected:
    static constexpr const char* kRefusingMac = "00:11:22:33:44:02";

    void SetUp() override
    {
        FinderTest::SetUp();
        const json accepted = {{"body", HexWords({0, 8, 0, 0})}, {"errorCode", 0}};
        // The words equal those of the accepting camera, so a difference in the outcome can come
        // from the error code alone.
        const json code2 = {{"body", HexWords({0, 8, 0, 0})}, {"errorCode", 2}};
        FindCameras({WirelessCamera(kMac, {{"0xA9", accepted}, {"0xB0", accepted}}),
                     WirelessCamera(kRefusingMac, {{"0xA9", code2}, {"0xB0", code2}})});
        // The order in which the two cameras are listed is not taken for granted. With indexes 0
        // and 1, the refusing camera has whichever one kMac does not: 1 - 0 = 1 or 1 - 1 = 0.
        refusing = 1 - IndexOf(kMacBytes);
    }

    int IndexOf(const uint8_t (&mac)[6])
    {
        MAC_ADDR address;
        std::memcpy(address.addr, mac, 6);
        return QVFFindCameraIdxByMAC(finder, &address);
    }

    int refusing = -1;
};

TEST_F(WirelessWrite, SettingsGoOutAsTheCamerasRecord)
{
    _QVFWirelessSettings settings;
    // The 0xCC left behind each text's terminator must not reach the camera. The expected record
    // has zeros there, so a copy of whole fields would fail the comparison.
    std::memset(&settings, 0xCC, sizeof settings);
    settings.header = {1, 268};
    // The value is wider than the one byte the record has for it; 0x1AB goes out as 0xAB.
    settings.settingA = 0x1AB;
    settings.settingB = 3;
    settings.option0 = 17;  // only its low 4 bits are sent
    settings.option1 = 2;
    settings.option2 = 3;
    settings.option3 = 4;
    settings.option4 = 5;
    settings.option5 = 6;
    settings.option6 = 7;
    std::strcpy(settings.ssid, "garden");
    std::strcpy(settings.key1, "k1");
    // An empty key still needs its terminator written, or the 0xCC fill would be taken for the
    // key's text.
    std::strcpy(settings.key2, "");
    std::strcpy(settings.key3, "");
    std::strcpy(settings.key4, "k4");
    std::strcpy(settings.passphrase, "phrase");

    int index = IndexOf(kMacBytes);
    // The starting values differ from the expected 0, 8 and 0, so a result the call did not fill
    // in would be noticed.
    _QVFFinderResult result = {-9, -9, 99};
    OutputCapture output;
    EXPECT_EQ(QVFSetWireless(finder, index, &settings.header, 276, &result, 0), 0);
    std::string printed = output.Finish();
    EXPECT_EQ(result.failureCode, 0);
    EXPECT_EQ(result.resultValue, 8);
    EXPECT_EQ(result.waitTime, 0u);
    EXPECT_EQ(CountLines(printed, "Authentication information does not exist!"), 0) << printed;

    std::vector<LoggedDatagram> sent = DirectedRequests(0xA9);
    ASSERT_EQ(sent.size(), 1u);
    // After the 22-byte header come 128 bytes of authentication and the 238-byte settings record,
    // which together make the 366 of the body length.
    ASSERT_EQ(sent[0].bytes.size(), 22u + 366u);
    EXPECT_EQ(sent[0].header().bodyLength(), 366);
    // The record has the layout of the settings part of the block that is read. The options pack
    // to 0x07654321: 17 is 0x11 and keeps its low four bits, 1, and the top four bits are zero.
    std::vector<uint8_t> expected = Body(238)
                                        .Byte(0, 0xAB)
                                        .Byte(1, 3)
                                        .Text(2, "garden")
                                        .Word(38, 0x07654321)
                                        .Text(42, "k1")
                                        .Text(138, "k4")
                                        .Text(170, "phrase")
                                        .bytes;
    EXPECT_EQ(Hex(sent[0].header().body(128)), Hex(expected));

    // Error code 2 is a failure to the caller, with the cleared words.
    result = {-9, -9, 99};
    EXPECT_EQ(QVFSetWireless(finder, refusing, &settings.header, 276, &result, 0), -1);
    // The refusing camera's reply carries 8 as well, yet the caller gets 0: the words of a reply
    // with an error code are not passed on.
    EXPECT_EQ(result.resultValue, 0);
}

TEST_F(WirelessWrite, WrongContainerIsRefusedWithoutSending)
{
    int index = IndexOf(kMacBytes);
    _QVFWirelessSettings settings = {};
    settings.header = {1, 268};
    _QVFFinderResult result = {};
    // One accepted command comes first, so that there is an 8 to be reported by the refused calls
    // below.
    ASSERT_EQ(QVFSetWireless(finder, index, &settings.header, 276, &result, 1), 0);
    ASSERT_EQ(result.resultValue, 8);

    struct Case {
        const char* what;
        _QVFCamSettings header;
        uint32_t size;
    };
    // Each case gets a single thing wrong in an otherwise valid container of version 1, body size
    // 268 and total size 276, so each check is tested by itself.
    const Case cases[] = {
        {"bodySize 267", {1, 267}, 276},
        {"version 2", {2, 268}, 276},
        {"size 275", {1, 268}, 275},
    };
    for (const Case& c : cases) {
        settings.header = c.header;
        result = {-9, -9, 99};
        EXPECT_EQ(QVFSetWireless(finder, index, &settings.header, c.size, &result, 0), -1)
            << c.what;
        EXPECT_EQ(result.resultValue, 8) << c.what;  // the last command's words still reported
    }
    _QVFSimpleWireless simple = {};
    simple.header = {1, 124};
    // The simple container needs 132 bytes, 8 of header and 124 of body, so 131 is one too few.
    EXPECT_EQ(QVFSetSimpleWireless(finder, index, &simple.header, 131, &result, 1), -1);
    EXPECT_EQ(DirectedRequests(0xA9).size(), 1u);
    EXPECT_EQ(DirectedRequests(0xB0).size(), 0u);
}

TEST_F(WirelessWrite, SimpleSettingsGoOutWithTheSignedByte)
{
    _QVFSimpleWireless simple;
    std::memset(&simple, 0xCC, sizeof simple);
    simple.header = {1, 124};
    simple.simpleA = 1;
    std::strcpy(simple.ssid, "porch");
    // The signed value goes out in two's complement: -16 becomes 256 - 16 = 240, the 0xF0 expected
    // at offset 37. simpleC below loses its upper bits instead, 0x102 becoming 0x02.
    simple.simpleB = -16;
    simple.simpleC = 0x102;
    simple.simpleD = 4;
    simple.simpleE = 5;
    std::strcpy(simple.key, "simple key");

    int index = IndexOf(kMacBytes);
    // The result pointer may be null; the return value alone then tells success from failure, as
    // the refusing camera shows at the end.
    EXPECT_EQ(QVFSetSimpleWireless(finder, index, &simple.header, 132, nullptr, 1), 0);
    std::vector<LoggedDatagram> sent = DirectedRequests(0xB0);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].bytes.size(), 22u + 236u);
    std::vector<uint8_t> expected = Body(108)
                                        .Byte(0, 1)
                                        .Text(1, "porch")
                                        .Byte(37, 0xF0)
                                        .Byte(38, 0x02)
                                        .Byte(39, 4)
                                        .Byte(40, 5)
                                        .Text(41, "simple key")
                                        .bytes;
    EXPECT_EQ(Hex(sent[0].header().body(128)), Hex(expected));

    EXPECT_EQ(QVFSetSimpleWireless(finder, refusing, &simple.header, 132, nullptr, 1), -1);
}

TEST_F(Wireless, SimpleSettingsAreReadWithTheSignedByte)
{
    // The same byte 0xF0 stands at offsets 0, 37 and 38. It must read as 240 in simpleA and
    // simpleC but as -16 in simpleB, which catches a conversion with the wrong sign.
    std::vector<uint8_t> block = Body(108)
                                     .Byte(0, 0xF0)
                                     .Text(1, "porch")
                                     .Byte(37, 0xF0)
                                     .Byte(38, 0xF0)
                                     .Byte(39, 2)
                                     .Byte(40, 3)
                                     .Text(41, "simple key")
                                     .bytes;
    FindCamera(WirelessCamera(kMac, {{"0xAF", {{"body", Hex(block)}, {"errorCode", 0}}}}));

    _QVFSimpleWireless simple;
    std::memset(&simple, 0xCC, sizeof simple);
    uint32_t size = sizeof simple;
    ASSERT_EQ(QVFGetSimpleWireless(finder, 0, &simple.header, &size), 0);
    EXPECT_EQ(simple.header.bodySize, 124u);
    EXPECT_EQ(simple.simpleA, 240);
    EXPECT_STREQ(simple.ssid, "porch");
    EXPECT_EQ(simple.simpleB, -16);
    EXPECT_EQ(simple.simpleC, 240);
    EXPECT_EQ(simple.simpleD, 2);
    EXPECT_EQ(simple.simpleE, 3);
    EXPECT_STREQ(simple.key, "simple key");
    std::vector<LoggedDatagram> sent = DirectedRequests(0xAF);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 150u);
}

}  // namespace
