// The network status and the Tilvo service commands, which go to the
// camera's service port.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "QVFLANFinderLib.h"
#include "WireTest.h"

namespace {

// Checks the finder library's service calls from both ends: what a caller gets back in return
// codes and output arguments, and what datagrams went out on the wire. A fixture scripts simulated
// cameras with one canned answer per command number, runs the search and keeps the cameras' list
// indices. The tests then call the library by index and read the logged requests back by command
// number. The indices are valid only once the search in SetUp has found both cameras.
std::vector<uint8_t> Padded(const std::string& text, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

// The scripted reply to one command: its body as hex text and the error code for the reply, 0
// meaning success.
json Answer(const std::string& hexBody, int errorCode = 0)
{
    return {{"body", hexBody}, {"errorCode", errorCode}};
}

// The camera at kMac answers well; the second one answers every query for
// another request (a foreign sequence number) and refuses the switch with
// error code 2.
class Tilvo : public FinderTest {
protected:
    static constexpr const char* kOtherMac = "00:11:22:33:44:02";

    void SetUp() override
    {
        FinderTest::SetUp();
        json good = Camera(kMac, "Service", "192.0.2.101");
        std::vector<uint8_t> enabled = Padded("", 16);
        // The top bit is set so that the test can tell an unsigned reading, 128, from a
        // sign-extended one, -128.
        enabled[0] = 0x80;
        // Five four-byte fields: a little-endian number, an address in network order, a number, an
        // address, a number. The bytes 192, 0, 2, 10 must come out as the text 192.0.2.10.
        std::vector<uint8_t> status = {7, 0, 0, 0, 192, 0, 2, 10, 8, 0, 0, 0,
                                       198, 51, 100, 1, 9, 0, 0, 0};
        good["commands"] = {
            {"0x105", Answer(Hex(Padded("abc", 64)))},
            {"0xD1", Answer(Hex(enabled))},
            {"0x102", Answer(HexWords({1, 2, 3, 4}))},
            {"0xD2", Answer(HexWords({0, 5, 0, 0}))},
            {"0xC9", Answer(Hex(status))},
        };
        json other = Camera(kOtherMac, "Stranger", "192.0.2.102");
        // The error code is 0, so the shifted sequence number is what must get this answer
        // rejected.
        json foreign = {{"sequenceDelta", 1}, {"errorCode", 0}};
        foreign["body"] = HexWords({11, 12, 13, 14});
        other["commands"] = {{"0xD1", foreign}, {"0x102", foreign},
                             {"0xD2", Answer(HexWords({0, 5, 0, 0}), 2)}};
        FindCameras({good, other});
        MAC_ADDR mac;
        std::memcpy(mac.addr, kMacBytes, 6);
        // The index is looked up by MAC, so the tests do not depend on which camera answered the
        // search first. With two cameras listed, the other index is 1 minus this one, and index 2
        // is past the end.
        good_ = QVFFindCameraIdxByMAC(finder, &mac);
        other_ = 1 - good_;
    }

    int good_ = -1;
    int other_ = -1;
};

TEST_F(Tilvo, URLIsCopiedOnlyWhenItFitsAndItsLengthIsReported)
{
    struct Case {
        short size;
        int expected;
        std::vector<uint8_t> buffer;  // afterwards, of 12 bytes that were 0xCC
    };
    const uint8_t untouched = 0xCC;
    // The URL "abc" needs 4 bytes with its terminator. Size 3 is too small, so the call returns -4
    // and leaves the buffer alone. Size 4 fits exactly. Size 10 gets the text and then zeros up to
    // byte 10, while the last two of the 12 bytes stay 0xCC.
    const Case cases[] = {
        {3, -4, std::vector<uint8_t>(12, untouched)},
        {4, 0, {'a', 'b', 'c', 0, untouched, untouched, untouched, untouched, untouched,
                untouched, untouched, untouched}},
        {10, 0, {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, untouched, untouched}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(12, untouched);
        // The call overwrites the size with the length needed, so each case passes a copy.
        short size = c.size;
        EXPECT_EQ(QVFQueryTilvoURL(finder, good_, reinterpret_cast<char*>(buffer.data()), &size),
                  c.expected)
            << "size " << c.size;
        EXPECT_EQ(size, 4) << "size " << c.size;
        EXPECT_EQ(Hex(buffer), Hex(c.buffer)) << "size " << c.size;
    }

    std::vector<LoggedDatagram> sent = DirectedRequests(0x105);
    ASSERT_EQ(sent.size(), 3u);  // the query is made even when the buffer is too small
    // 150 bytes are the 22-byte header and a 128-byte block.
    EXPECT_EQ(sent[0].bytes.size(), 150u);
    EXPECT_EQ(sent[0].header().command(), 0x105);
    EXPECT_EQ(sent[0].localPort, 62977);

    char url[8];
    short size = 8;
    // A null argument gives -3 and an index past the list gives -1.
    EXPECT_EQ(QVFQueryTilvoURL(finder, good_, nullptr, &size), -3);
    EXPECT_EQ(QVFQueryTilvoURL(finder, good_, url, nullptr), -3);
    EXPECT_EQ(QVFQueryTilvoURL(finder, 2, url, &size), -1);
}

TEST_F(Tilvo, StateQueriesAreBareHeadersAndAFailedReplyLeavesTheValues)
{
    int enabled = -1;
    EXPECT_EQ(QVFGetTilvoEnabled(finder, good_, &enabled), 0);
    EXPECT_EQ(enabled, 128);
    int states[3] = {-1, -1, -1};
    EXPECT_EQ(QVFTilvoQueryProcState(finder, good_, &states[0], &states[1], &states[2]), 0);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
    EXPECT_EQ(states[2], 3);

    // The requests are counted before the second camera is queried below, so one of each command
    // is expected.
    for (int command : {0xD1, 0x102}) {
        std::vector<LoggedDatagram> sent = DirectedRequests(command);
        ASSERT_EQ(sent.size(), 1u) << command;
        EXPECT_EQ(sent[0].bytes.size(), 22u) << command;
        EXPECT_EQ(sent[0].header().command(), command);
        EXPECT_EQ(sent[0].header().errorCode(), 0x7777);
        EXPECT_EQ(sent[0].header().bodyLength(), 0);
        EXPECT_EQ(sent[0].localPort, 62977);
    }

    // An answer for another request fails, and what it carried (11, 12,
    // 13) reaches no output: the caller's values stay.
    enabled = -5;
    EXPECT_EQ(QVFGetTilvoEnabled(finder, other_, &enabled), -1);
    EXPECT_EQ(enabled, -5);
    std::fill(std::begin(states), std::end(states), -5);
    EXPECT_EQ(QVFTilvoQueryProcState(finder, other_, &states[0], &states[1], &states[2]), -1);
    EXPECT_EQ(states[0], -5);
    EXPECT_EQ(states[1], -5);
    EXPECT_EQ(states[2], -5);

    EXPECT_EQ(QVFGetTilvoEnabled(finder, good_, nullptr), -3);
    // One null output among the three is enough to refuse the call.
    EXPECT_EQ(QVFTilvoQueryProcState(finder, good_, &states[0], nullptr, &states[2]), -3);
    EXPECT_EQ(QVFGetTilvoEnabled(finder, 2, &enabled), -1);
}

TEST_F(Tilvo, SwitchSendsTheLowByteOfTheFlag)
{
    // Preset to values the reply does not carry, so a field the call failed to write would show.
    _QVFFinderResult result = {-9, -9, 99};
    // 257 is 0x101: its low byte is 1, and the second byte must not reach the wire.
    EXPECT_EQ(QVFEnableTilvo(finder, good_, 257, &result, 0), 0);
    EXPECT_EQ(result.failureCode, 0);
    EXPECT_EQ(result.resultValue, 5);
    EXPECT_EQ(result.waitTime, 0u);

    std::vector<LoggedDatagram> sent = DirectedRequests(0xD2);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].bytes.size(), 22u + 144u);
    EXPECT_EQ(sent[0].localPort, 62977);
    // The 144-byte body is a 128-byte block followed by 16 bytes of command data, so reading from
    // offset 128 yields just the data.
    std::vector<uint8_t> data = sent[0].header().body(128);
    std::vector<uint8_t> expected(16, 0);
    expected[0] = 1;
    EXPECT_EQ(Hex(data), Hex(expected));

    result = {-9, -9, 99};
    EXPECT_EQ(QVFEnableTilvo(finder, other_, 1, &result, 0), -2);
    EXPECT_EQ(result.resultValue, 0);  // cleared before the request, untouched by the refusal
    EXPECT_EQ(QVFEnableTilvo(finder, 2, 1, &result, 0), -1);
}

TEST_F(Tilvo, NetworkStatusAddressesBecomeDottedText)
{
    _QVFCamNetworkStatus status;
    // The fill makes bytes the call did not write recognizable.
    std::memset(&status, 0xCC, sizeof status);
    EXPECT_EQ(QVFQueryNetworkStatus(finder, good_, &status), 0);
    EXPECT_EQ(status.statusWord0, 7);
    EXPECT_STREQ(status.statusAddress0, "192.0.2.10");
    // The text takes 10 characters and its terminator sits at index 10, so index 11 shows that
    // nothing is written beyond it.
    EXPECT_EQ(uint8_t(status.statusAddress0[11]), 0xCC);
    EXPECT_EQ(status.statusWord1, 8);
    EXPECT_STREQ(status.statusAddress1, "198.51.100.1");
    EXPECT_EQ(status.statusWord2, 9);

    std::vector<LoggedDatagram> sent = DirectedRequests(0xC9);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 150u);
    // This query leaves from port 62976, unlike the Tilvo commands above, which use 62977.
    EXPECT_EQ(sent[0].localPort, 62976);
    EXPECT_EQ(QVFQueryNetworkStatus(finder, good_, nullptr), -3);
    EXPECT_EQ(QVFQueryNetworkStatus(finder, 2, &status), -1);
}

class SilentTilvo : public FinderTest {};

TEST_F(SilentTilvo, UnansweredEnabledQueryIsNothingToReport)
{
    json camera = Camera(kMac, "Mute", "192.0.2.101");
    camera["commands"] = {{"0xD1", {{"silent", true}}}};
    FindCamera(camera);
    int enabled = 42;
    // Silence has its own code, -7, distinct from the -1 for a rejected answer, and the caller's
    // value stays.
    EXPECT_EQ(QVFGetTilvoEnabled(finder, 0, &enabled), -7);
    EXPECT_EQ(enabled, 42);
    // With no answer the query goes out eight times in all before the call gives up.
    EXPECT_EQ(DirectedRequests(0xD1).size(), 8u);
}

}  // namespace
