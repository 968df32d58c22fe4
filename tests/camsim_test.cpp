// camsim's decisions without sockets: who answers, and with which bytes.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include "CommandHandlers.h"
#include "ConfigLoader.h"
#include "Responder.h"

using namespace camsim;
using nlohmann::json;

namespace {

const char* const kMac = "00:00:5e:00:53:01";
const MAC_ADDR kBroadcastMac = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

Request request(uint16_t command, const MAC_ADDR& target = kBroadcastMac, uint16_t sequence = 0x1234)
{
    Request r;
    r.command = command;
    r.target = target;
    r.sequence = sequence;
    return r;
}

Responder responderFor(const json& config)
{
    return Responder(camerasFromJson(config), CommandHandlers::builtIn());
}

// The replies to each request in turn, from the same cameras.
std::vector<std::vector<OutgoingReply>> exchange(const json& config, const std::vector<Request>& requests)
{
    Responder responder = responderFor(config);
    std::vector<std::vector<OutgoingReply>> all;
    for (const Request& r : requests) {
        all.emplace_back();
        responder.respond(r, ReplyContext{"20250102030405"}, all.back());
    }
    return all;
}

json oneCamera(const json& fields)
{
    json camera = {{"mac", kMac}};
    camera.merge_patch(fields);
    return {{"cameras", {camera}}};
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

std::string textAt(const std::vector<uint8_t>& b, size_t at, size_t size)
{
    std::string s(reinterpret_cast<const char*>(&b.at(at)), size);
    return s.substr(0, s.find('\0'));
}

}  // namespace

TEST(CamsimReply, DeviceInfoPutsEveryFieldAtItsOffset)
{
    json config = oneCamera({{"model", "QV-M"}, {"name", "Door"}, {"ip", "192.0.2.11"},
                             {"mask", "255.255.0.0"}, {"gateway", "192.0.2.254"},
                             {"dns1", "198.51.100.53"}, {"dns2", "198.51.100.54"},
                             {"webPort", 8080}, {"flags1", 0x12}, {"flags2", 0x34}, {"dhcp", true},
                             {"clock", "now"}, {"identText1", "one"}, {"identText2", "two"},
                             {"identText3", "three"}, {"identWord", "0xBEEF"},
                             {"identValue", 0x01020304}, {"clockWord", 0x5678}, {"clockByte", 9}});
    auto replies = exchange(config, {request(0xA1)});
    ASSERT_EQ(replies[0].size(), 1u);
    const std::vector<uint8_t>& d = replies[0][0].bytes;
    ASSERT_EQ(d.size(), 334u);

    const std::vector<uint8_t> header = {0xEE, 0xFE, 0x34, 0x12, 0xA1, 0x00, 0x00, 0x00, 0x5E, 0x00, 0x53,
                                         0x01, 192,  0,    2,    11,   0x00, 0x00, 0x01, 0x00, 0x38, 0x01};
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 22), header);

    const size_t b = 22;
    EXPECT_EQ(textAt(d, b + 0, 64), "one");
    EXPECT_EQ(textAt(d, b + 64, 64), "two");
    EXPECT_EQ(textAt(d, b + 128, 32), "QV-M");
    EXPECT_EQ(textAt(d, b + 160, 32), "three");
    EXPECT_EQ(le16(d, b + 192), 0xBEEF);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + b + 194, d.begin() + b + 198),
              (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + b + 198, d.begin() + b + 204),
              (std::vector<uint8_t>{0x00, 0x00, 0x5E, 0x00, 0x53, 0x01}));
    EXPECT_EQ(textAt(d, b + 204, 64), "Door");
    const std::vector<uint8_t> addresses = {192, 0,   2,   11,  0x90, 0x1F, 0x12, 0x34, 255, 255, 0,  0,   192, 0,
                                            2,   254, 198, 51,  100,  53,   198,  51,   100, 54,  1};
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + b + 268, d.begin() + b + 293), addresses);
    EXPECT_EQ(textAt(d, b + 293, 16), "20250102030405");
    EXPECT_EQ(le16(d, b + 309), 0x5678);
    EXPECT_EQ(d[b + 311], 9);
}

TEST(CamsimReply, NameFillingItsFieldGoesWithoutTerminator)
{
    auto replies = exchange(oneCamera({{"name", std::string(64, 'N')}}), {request(0xA1)});
    const std::vector<uint8_t>& d = replies[0][0].bytes;
    EXPECT_EQ(std::string(d.begin() + 22 + 204, d.begin() + 22 + 268), std::string(64, 'N'));
    EXPECT_EQ(d[22 + 268], 198);  // the address follows at once
}

TEST(CamsimReply, SupportedCommandsAreLittleEndianCodes)
{
    auto replies = exchange(oneCamera({{"supported", {0xA1, "0x105"}}}), {request(0xA5)});
    EXPECT_EQ(replies[0].at(0).bytes,
              (std::vector<uint8_t>{0xEE, 0xFE, 0x34, 0x12, 0xA5, 0x00, 0x00, 0x00, 0x5E, 0x00, 0x53, 0x01,
                                    198,  51,   100,  1,    0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0xA1, 0x00,
                                    0x05, 0x01}));
}

struct ShapeCase {
    const char* name;
    json camera;
    uint16_t command;
    size_t size;
    uint16_t magic, sequence, replyCommand, errorCode, version, bodyLength;
};

class CamsimReplyShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(CamsimReplyShape, HeaderAndLengthFollowTheRules)
{
    const ShapeCase& c = GetParam();
    auto replies = exchange(oneCamera(c.camera), {request(c.command, kBroadcastMac, 0x1234)});
    ASSERT_EQ(replies[0].size(), 1u);
    const std::vector<uint8_t>& d = replies[0][0].bytes;
    ASSERT_EQ(d.size(), c.size);
    if (d.size() < 22) return;
    EXPECT_EQ(le16(d, 0), c.magic);
    EXPECT_EQ(le16(d, 2), c.sequence);
    EXPECT_EQ(le16(d, 4), c.replyCommand);
    EXPECT_EQ(le16(d, 16), c.errorCode);
    EXPECT_EQ(le16(d, 18), c.version);
    EXPECT_EQ(le16(d, 20), c.bodyLength);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CamsimReplyShape,
    testing::Values(
        ShapeCase{"Correct", json::object(), 0xA1, 334, 0xFEEE, 0x1234, 0xA1, 0, 1, 312},
        ShapeCase{"PreviousSequence", {{"faults", {{"sequenceDelta", -1}}}}, 0xA1, 334, 0xFEEE, 0x1233, 0xA1, 0, 1, 312},
        ShapeCase{"WrongMagic", {{"faults", {{"magic", "0xFEEF"}}}}, 0xA1, 334, 0xFEEF, 0x1234, 0xA1, 0, 1, 312},
        ShapeCase{"WrongCommand", {{"faults", {{"command", 0xA2}}}}, 0xA1, 334, 0xFEEE, 0x1234, 0xA2, 0, 1, 312},
        ShapeCase{"WrongVersion", {{"faults", {{"protoVersion", 2}}}}, 0xA1, 334, 0xFEEE, 0x1234, 0xA1, 0, 2, 312},
        ShapeCase{"ErrorCode", {{"faults", {{"errorCode", 4}}}}, 0xA1, 334, 0xFEEE, 0x1234, 0xA1, 4, 1, 312},
        ShapeCase{"DeclaresMoreThanSent", {{"faults", {{"bodyLength", 400}}}}, 0xA1, 334, 0xFEEE, 0x1234, 0xA1, 0, 1, 400},
        ShapeCase{"ShortBody", {{"faults", {{"bodySize", 300}}}}, 0xA1, 322, 0xFEEE, 0x1234, 0xA1, 0, 1, 300},
        ShapeCase{"CutDatagram", {{"faults", {{"cutTo", 30}}}}, 0xA1, 30, 0xFEEE, 0x1234, 0xA1, 0, 1, 312},
        ShapeCase{"CutInsideHeader", {{"faults", {{"cutTo", 10}}}}, 0xA1, 10, 0, 0, 0, 0, 0, 0},
        ShapeCase{"ConfiguredRefusal", {{"commands", {{"0xA2", {{"errorCode", 4}, {"body", "01020304"}}}}}},
                  0xA2, 26, 0xFEEE, 0x1234, 0xA2, 4, 1, 4},
        ShapeCase{"ConfiguredShortReply",
                  {{"commands", {{"0xAC", {{"body", "00112233445566778899aabbccddeeff"}, {"length", 24}}}}}},
                  0xAC, 24, 0xFEEE, 0x1234, 0xAC, 0, 1, 16},
        ShapeCase{"CommandRulesOverCameraRules",
                  {{"faults", {{"errorCode", 7}}}, {"commands", {{"0xA1", {{"errorCode", 0}}}}}},
                  0xA1, 334, 0xFEEE, 0x1234, 0xA1, 0, 1, 312}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

struct WhoCase {
    const char* name;
    json camera;
    std::vector<Request> requests;
    std::vector<size_t> replies;  // count per request
};

class CamsimWhoAnswers : public testing::TestWithParam<WhoCase> {};

TEST_P(CamsimWhoAnswers, ReplyCountsPerRequest)
{
    const WhoCase& c = GetParam();
    auto replies = exchange(oneCamera(c.camera), c.requests);
    std::vector<size_t> counts;
    for (const auto& r : replies) counts.push_back(r.size());
    EXPECT_EQ(counts, c.replies);
}

const MAC_ADDR kOwnMac = {{0x00, 0x00, 0x5E, 0x00, 0x53, 0x01}};
const MAC_ADDR kOtherMac = {{0x00, 0x00, 0x5E, 0x00, 0x53, 0x02}};

INSTANTIATE_TEST_SUITE_P(
    Rules, CamsimWhoAnswers,
    testing::Values(
        WhoCase{"DiscoveryAndOwnMac", json::object(),
                {request(0xA1), request(0xA1, kOwnMac), request(0xA1, kOtherMac)}, {1, 1, 0}},
        WhoCase{"UnknownCommandSilent", json::object(), {request(0xA2, kOwnMac)}, {0}},
        WhoCase{"ConfiguredCommandAnswers", {{"commands", {{"0xA2", json::object()}}}}, {request(0xA2, kOwnMac)}, {1}},
        WhoCase{"Silent", {{"faults", {{"silent", true}}}}, {request(0xA1), request(0xA1, kOwnMac)}, {0, 0}},
        WhoCase{"AnswerTwice", {{"faults", {{"answerTwice", true}}}}, {request(0xA1)}, {2}},
        WhoCase{"AnswerFromThird", {{"faults", {{"answerFrom", 3}}}},
                {request(0xA1), request(0xA5, kOwnMac), request(0xA1), request(0xA1)}, {0, 0, 1, 1}},
        WhoCase{"AnswerFromCountsOnlyItsCommand", {{"commands", {{"0xA5", {{"answerFrom", 2}}}}}},
                {request(0xA1), request(0xA5, kOwnMac), request(0xA1), request(0xA5, kOwnMac)}, {1, 0, 1, 1}},
        WhoCase{"SilentToDiscoveryOnly", {{"faults", {{"discovery", {{"silent", true}}}}}},
                {request(0xA1), request(0xA1, kOwnMac)}, {0, 1}},
        WhoCase{"SilentCommandOnly", {{"commands", {{"0xA5", {{"silent", true}}}}}},
                {request(0xA1), request(0xA5, kOwnMac)}, {1, 0}}),
    [](const testing::TestParamInfo<WhoCase>& info) { return std::string(info.param.name); });

TEST(CamsimConfig, GeneratedCamerasCountUpFromTheirBase)
{
    json config = {{"defaults", {{"model", "QV-G"}}},
                   {"generate", {{"count", 3}, {"macBase", "02:00:00:00:00:ff"}, {"ipBase", "198.51.100.255"},
                                 {"firstNumber", 7}}}};
    std::vector<Camera> cameras = camerasFromJson(config);
    ASSERT_EQ(cameras.size(), 3u);
    const char* macs[] = {"02:00:00:00:00:ff", "02:00:00:00:01:00", "02:00:00:00:01:01"};
    const char* ips[] = {"198.51.100.255", "198.51.101.0", "198.51.101.1"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(formatMac(cameras[i].mac), macs[i]);
        EXPECT_EQ(cameras[i].ip, parseIPv4(ips[i]));
        EXPECT_EQ(cameras[i].name, "Camera " + std::to_string(7 + i));
        EXPECT_EQ(cameras[i].model, "QV-G");
    }
}

TEST(CamsimConfig, DefaultsMergeIntoNestedObjects)
{
    json config = {{"defaults", {{"faults", {{"delayMs", 50}, {"answerTwice", true}}}}},
                   {"cameras", {{{"mac", kMac}, {"faults", {{"delayMs", 0}}}}}}};
    auto replies = exchange(config, {request(0xA1)});
    ASSERT_EQ(replies[0].size(), 2u);
    EXPECT_EQ(replies[0][0].delayMs, 0u);
}

TEST(CamsimConfig, MistakesAreRefused)
{
    const json bad[] = {
        {{"cameras", {{{"mac", kMac}, {"nmae", "typo"}}}}},
        {{"cameras", {{{"mac", kMac}, {"faults", {{"sielnt", true}}}}}}},
        {{"cameras", {{{"name", "no mac"}}}}},
        {{"cameras", {{{"mac", "00:00:5e:00:53"}}}}},
        {{"cameras", {{{"mac", kMac}, {"webPort", 70000}}}}},
        {{"cameras", {{{"mac", kMac}, {"model", std::string(33, 'M')}}}}},
        {{"cameras", {{{"mac", kMac}, {"commands", {{"0xA2", {{"body", "0g"}}}}}}}}},
        {{"generate", {{"count", 2}, {"mac", kMac}}}},
        {{"camera", json::array()}},
    };
    for (const json& config : bad) EXPECT_THROW(camerasFromJson(config), ConfigError) << config.dump();
}

TEST(CamsimConfig, TwoCamerasWithOneMacAreRefused)
{
    json config = {{"cameras", {{{"mac", "02:00:00:00:00:02"}}}},
                   {"generate", {{"count", 2}, {"macBase", "02:00:00:00:00:01"}}}};
    EXPECT_THROW(responderFor(config), std::invalid_argument);
}
