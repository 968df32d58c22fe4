// camsim's decisions without sockets: who answers, and with which bytes.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommandHandlers.h"
#include "ConfigLoader.h"
#include "LandapView.h"
#include "Responder.h"

using namespace camsim;
using nlohmann::json;

namespace {

const char* const kMac = "00:00:5e:00:53:01";
const MAC_ADDR kBroadcastMac = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// Without a target the request is a broadcast, which makes it a discovery. The two bytes of the
// default sequence differ, so their order shows in the reply as 34 12.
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
    // One responder serves all the requests, so what the cameras remember, such as the number of
    // requests counted, carries over to the next.
    Responder responder = responderFor(config);
    std::vector<std::vector<OutgoingReply>> all;
    for (const Request& r : requests) {
        // The empty list is added first, so a request without a reply keeps its place and
        // replies[i] belongs to requests[i].
        all.emplace_back();
        responder.respond(r, ReplyContext{"20250102030405"}, all.back());
    }
    return all;
}

json oneCamera(const json& fields)
{
    json camera = {{"mac", kMac}};
    // merge_patch goes into nested objects and overwrites single values; a null among the fields
    // would remove its key.
    camera.merge_patch(fields);
    return {{"cameras", {camera}}};
}

std::string textAt(const std::vector<uint8_t>& b, size_t at, size_t size)
{
    // Only the start is range-checked, so at + size must lie within the bytes. The text ends at
    // the first zero byte; without one, find gives npos and the whole field is returned.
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

    // The header is magic, sequence, command, hardware address, IP address, error code, version
    // and body length, with numbers low byte first. The length 312 is 0x0138 and goes out as 38
    // 01; with the 22 header bytes it makes the 334 checked above.
    const std::vector<uint8_t> header = {0xEE, 0xFE, 0x34, 0x12, 0xA1, 0x00, 0x00, 0x00, 0x5E, 0x00, 0x53,
                                         0x01, 192,  0,    2,    11,   0x00, 0x00, 0x01, 0x00, 0x38, 0x01};
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 22), header);

    const size_t b = 22;
    EXPECT_EQ(textAt(d, b + 0, 64), "one");
    EXPECT_EQ(textAt(d, b + 64, 64), "two");
    EXPECT_EQ(textAt(d, b + 128, 32), "QV-M");
    EXPECT_EQ(textAt(d, b + 160, 32), "three");
    EXPECT_EQ(Field16(d, b + 192), 0xBEEF);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + b + 194, d.begin() + b + 198),
              (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + b + 198, d.begin() + b + 204),
              (std::vector<uint8_t>{0x00, 0x00, 0x5E, 0x00, 0x53, 0x01}));
    EXPECT_EQ(textAt(d, b + 204, 64), "Door");
    // Body bytes 268 to 292 are address, web port, two flags, mask, gateway, two DNS servers and
    // the DHCP switch: 4+2+2+4+4+4+4+1 = 25. Addresses keep their written order, while port 8080,
    // 0x1F90, goes out as 90 1F.
    const std::vector<uint8_t> addresses = {192, 0,   2,   11,  0x90, 0x1F, 0x12, 0x34, 255, 255, 0,  0,   192, 0,
                                            2,   254, 198, 51,  100,  53,   198,  51,   100, 54,  1};
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + b + 268, d.begin() + b + 293), addresses);
    EXPECT_EQ(textAt(d, b + 293, 16), "20250102030405");
    EXPECT_EQ(Field16(d, b + 309), 0x5678);
    EXPECT_EQ(d[b + 311], 9);
}

TEST(CamsimReply, NameFillingItsFieldGoesWithoutTerminator)
{
    auto replies = exchange(oneCamera({{"name", std::string(64, 'N')}}), {request(0xA1)});
    const std::vector<uint8_t>& d = replies[0][0].bytes;
    // The name takes all 64 bytes from body offset 204, which leaves no room for a terminator. The
    // 198 checked next begins the default address 198.51.100.1.
    EXPECT_EQ(std::string(d.begin() + 22 + 204, d.begin() + 22 + 268), std::string(64, 'N'));
    EXPECT_EQ(d[22 + 268], 198);  // the address follows at once
}

TEST(CamsimReply, NameHexGoesOutByteForByte)
{
    // FF and C0 AF are not valid UTF-8, which JSON text has to be, so such a name needs the hex
    // form. The literal ends after \xAF because a following f would be read as part of the escape.
    const std::string bytes = "\"\xFF\xC0\xAF" + std::string(59, 'f') + "\xE3";  // 64, no terminator
    // The hex digits may be in either case, with spaces or colons between them; 118 sixes are 59
    // bytes of 0x66, the letter f. A name from the defaults gives way to nameHex, whereas both in
    // one camera are refused.
    json config = {{"defaults", {{"name", "Default"}}},
                   {"cameras", {{{"mac", kMac}, {"nameHex", "22 FF:c0af" + std::string(118, '6') + "e3"}}}}};
    auto replies = exchange(config, {request(0xA1)});
    const std::vector<uint8_t>& d = replies[0].at(0).bytes;
    EXPECT_EQ(std::string(d.begin() + 22 + 204, d.begin() + 22 + 268), bytes);
}

TEST(CamsimReply, SupportedCommandsAreLittleEndianCodes)
{
    // Codes may be given as numbers or as hex text. Each takes two bytes, so 0x105 becomes 05 01
    // and the body length is 4.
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
    // A reply cut to fewer than 22 bytes has no whole header to read, so only its size is checked
    // and the zeros in that case are not compared.
    if (d.size() < 22) return;
    const LandapView header(d);
    EXPECT_EQ(header.magic(), c.magic);
    EXPECT_EQ(header.sequence(), c.sequence);
    EXPECT_EQ(header.command(), c.replyCommand);
    EXPECT_EQ(header.errorCode(), c.errorCode);
    EXPECT_EQ(header.protoVersion(), c.version);
    EXPECT_EQ(header.bodyLength(), c.bodyLength);
}

// bodyLength changes only what the header declares, cutTo and length only what is sent, so the two
// can disagree; bodySize changes both, giving 22 + 300 = 322. The configured 16-byte reply would
// be 38 bytes and is cut to 24 while still declaring 16. A rule under commands wins over the same
// rule under faults, even with the value 0.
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

// answerFrom under faults counts every request to the camera: with 3, the discovery and the 0xA5
// use up the first two. Under a command it counts that command alone, so the 0xA1 between the two
// 0xA5 requests does not matter. 0xE0 is met with silence until it has an entry under commands,
// and an empty entry is enough.
INSTANTIATE_TEST_SUITE_P(
    Rules, CamsimWhoAnswers,
    testing::Values(
        WhoCase{"DiscoveryAndOwnMac", json::object(),
                {request(0xA1), request(0xA1, kOwnMac), request(0xA1, kOtherMac)}, {1, 1, 0}},
        WhoCase{"UnknownCommandSilent", json::object(), {request(0xE0, kOwnMac)}, {0}},
        WhoCase{"ConfiguredCommandAnswers", {{"commands", {{"0xE0", json::object()}}}}, {request(0xE0, kOwnMac)}, {1}},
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
    // Both bases end in 255, so counting up has to carry: 00:ff is followed by 01:00, and 100.255
    // by 101.0. The names count from firstNumber, here Camera 7 to Camera 9.
    json config = {{"defaults", {{"model", "QV-G"}}},
                   {"generate", {{"count", 3}, {"macBase", "02:00:00:00:00:ff"}, {"ipBase", "198.51.100.255"},
                                 {"firstNumber", 7}}}};
    std::vector<Camera> cameras = camerasFromJson(config);
    ASSERT_EQ(cameras.size(), 3u);
    const char* macs[] = {"02:00:00:00:00:ff", "02:00:00:00:01:00", "02:00:00:00:01:01"};
    const char* ips[] = {"198.51.100.255", "198.51.101.0", "198.51.101.1"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(formatMac(cameras[i].mac), macs[i]);
        EXPECT_EQ(cameras[i].factorySettings.ip, parseIPv4(ips[i]));
        EXPECT_EQ(cameras[i].factorySettings.name, "Camera " + std::to_string(7 + i));
        EXPECT_EQ(cameras[i].model, "QV-G");
    }
}

TEST(CamsimConfig, DefaultsMergeIntoNestedObjects)
{
    // Two replies show that answerTwice came through from the defaults, and the delay of 0 that
    // the camera's own value replaced the 50. Replacing the whole faults object would have lost
    // answerTwice.
    json config = {{"defaults", {{"faults", {{"delayMs", 50}, {"answerTwice", true}}}}},
                   {"cameras", {{{"mac", kMac}, {"faults", {{"delayMs", 0}}}}}}};
    auto replies = exchange(config, {request(0xA1)});
    ASSERT_EQ(replies[0].size(), 2u);
    EXPECT_EQ(replies[0][0].delayMs, 0u);
}

TEST(CamsimConfig, MistakesAreRefused)
{
    // Unknown keys are refused at the top, in a camera, in its faults and in a station, so a typo
    // cannot quietly leave a setting out. Other entries are too large for their place: 33
    // characters for a 32-byte model, 130 hex digits, that is 65 bytes, for a 64-byte name, and a
    // port above 65535.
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
        oneCamera({{"name", "Door"}, {"nameHex", "446f6f72"}}),
        oneCamera({{"nameHex", std::string(130, 'a')}}),
        oneCamera({{"nameHex", "4g"}}),
        {{"generate", {{"nameHex", "41"}}}},
        oneCamera({{"authErrorCode", 0}}),
        oneCamera({{"wireless", {{"ssid", std::string(37, 'S')}}}}),
        oneCamera({{"stations", json::array({{{"ssid", "a"}, {"channel", 6}}})}}),
        oneCamera({{"tilvoProcState", {1, 2, 3, 4, 5}}}),
    };
    for (const json& config : bad) EXPECT_THROW(camerasFromJson(config), ConfigError) << config.dump();
}

TEST(CamsimConfig, TwoCamerasWithOneMacAreRefused)
{
    // The generated addresses end in 01 and 02, and the second is already that of the single
    // camera. The clash shows only when both halves are put together.
    json config = {{"cameras", {{{"mac", "02:00:00:00:00:02"}}}},
                   {"generate", {{"count", 2}, {"macBase", "02:00:00:00:00:01"}}}};
    EXPECT_THROW(responderFor(config), std::invalid_argument);
}

// Commands that change a camera, request after request.
namespace {

const MAC_ADDR kCameraMac = {{0x00, 0x00, 0x5E, 0x00, 0x53, 0x01}};
const char* const kAdmin = "YWRtaW4=";  // "admin"
const char* const kRight = "cmlnaHQ=";  // "right"
const char* const kWrong = "d3Jvbmc=";  // "wrong"

using Bytes = std::vector<uint8_t>;

// The authentication field: two Base64 slots of 64 bytes.
Bytes authField(const std::string& user, const std::string& password)
{
    // The slots start zeroed, so a shorter text is followed by zero bytes. Each text may have at
    // most 64 bytes: a longer user would run into the password's slot and a longer password past
    // the end of the field.
    Bytes field(128, 0);
    std::memcpy(field.data(), user.data(), user.size());
    std::memcpy(field.data() + 64, password.data(), password.size());
    return field;
}

Bytes withData(Bytes body, const Bytes& data)
{
    body.insert(body.end(), data.begin(), data.end());
    return body;
}

uint32_t le32(const Bytes& b, size_t at)
{
    // The top byte is made unsigned before the shift, because a byte of 0x80 or more shifted by 24
    // would not fit an int. at throws when fewer than four bytes are there.
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (uint32_t(b.at(at + 3)) << 24);
}

Bytes textField(const std::string& text, size_t size)
{
    Bytes field(size, 0);
    std::memcpy(field.data(), text.data(), text.size());
    return field;
}

// One camera (user admin, password right) and the requests sent to it.
class CamsimCamera : public testing::Test {
protected:
    void start(const json& fields = json::object())
    {
        json camera = {{"mac", kMac}, {"name", "Door"}, {"ip", "192.0.2.11"}, {"user", "admin"},
                       {"password", "right"}};
        // Cases written with {} hold a null, and merge_patch with anything but an object would
        // replace the whole camera by it.
        if (fields.is_object()) camera.merge_patch(fields);
        responder = std::make_unique<Responder>(responderFor({{"cameras", {camera}}}));
    }

    std::vector<OutgoingReply> send(uint16_t command, const Bytes& body = {},
                                    uint16_t port = LANDAP_PORT, int64_t now = 0)
    {
        // The request goes to the camera's own address, not out as a broadcast. The port matters
        // because some commands are answered on the service port only, and now drives a running
        // clock.
        Request r = request(command, kCameraMac);
        r.body = body;
        r.localPort = port;
        std::vector<OutgoingReply> out;
        responder->respond(r, ReplyContext{"20250102030405", now}, out);
        return out;
    }
    // The one reply's body, with its error code.
    Bytes answer(uint16_t command, const Bytes& body = {}, uint16_t port = LANDAP_PORT, int64_t now = 0)
    {
        std::vector<OutgoingReply> out = send(command, body, port, now);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // an empty body returned. errorCode then keeps the value of the call before.
        if (out.size() != 1) {
            ADD_FAILURE() << out.size() << " replies to command " << command;
            return {};
        }
        const LandapView reply(out[0].bytes);
        errorCode = reply.errorCode();
        return reply.body();
    }
    Bytes signedIn(const Bytes& data = {}) const { return withData(authField(kAdmin, kRight), data); }

    std::unique_ptr<Responder> responder;
    // No test expects this value, so a check made before the first reply cannot pass as success,
    // which is 0.
    uint16_t errorCode = 0xFFFF;
};

struct CredentialCase {
    const char* name;
    json camera;
    uint16_t command;
    const char* password;  // Base64; null: no authentication field
    uint16_t port;
    uint16_t errorCode;
    size_t bodySize;
    uint32_t firstWord;
};

class CamsimCredentials : public CamsimCamera, public testing::WithParamInterface<CredentialCase> {};

TEST_P(CamsimCredentials, WrongOnesAreRefusedAsTheCommandExpects)
{
    const CredentialCase& c = GetParam();
    start(c.camera);
    Bytes body = answer(c.command, c.password ? authField(kAdmin, c.password) : Bytes{}, c.port);
    EXPECT_EQ(errorCode, c.errorCode);
    ASSERT_EQ(body.size(), c.bodySize);
    if (c.bodySize >= 4) {
        EXPECT_EQ(le32(body, 0), c.firstWord);
    }
}

// "0123456789abcdef0123456789abcdef0123456789abcdef" in Base64 fills its slot exactly.
const char* const k48 = "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWYwMTIzNDU2Nzg5YWJjZGVm";

// 0xA3 reports the result in its body, 1 or 0, with error code 0 either way. The other commands
// here refuse through the error code, 1 unless authErrorCode sets another, and still send a body.
// An empty password counts as wrong, while the two queries with a null one need no field at all.
// The codes 0xA6 and 0xA7 go out as A6 00 A7 00 and so read as 0x00A700A6.
INSTANTIATE_TEST_SUITE_P(
    Commands, CamsimCredentials,
    testing::Values(
        CredentialCase{"VerifyRight", {}, 0xA3, kRight, LANDAP_PORT, 0, 4, 1},
        CredentialCase{"VerifyWrong", {}, 0xA3, kWrong, LANDAP_PORT, 0, 4, 0},
        CredentialCase{"VerifyNone", {}, 0xA3, "", LANDAP_PORT, 0, 4, 0},
        CredentialCase{"VerifyWholeSlot", {{"password", "0123456789abcdef0123456789abcdef0123456789abcdef"}},
                       0xA3, k48, LANDAP_PORT, 0, 4, 1},
        CredentialCase{"VerifyNotBase64", {}, 0xA3, "cmlna*Q=", LANDAP_PORT, 0, 4, 0},
        CredentialCase{"ActionRight", {}, 0xC0, kRight, LANDAP_PORT, 0, 16, 0},
        CredentialCase{"ActionWrong", {}, 0xC0, kWrong, LANDAP_PORT, 1, 16, 0},
        CredentialCase{"ActionWrongOwnCode", {{"authErrorCode", 3}}, 0xAA, kWrong, LANDAP_PORT, 3, 16, 0},
        CredentialCase{"GetWrong", {}, 0xA6, kWrong, LANDAP_PORT, 1, 525, 0},
        CredentialCase{"SurveyWrong", {}, 0xAE, kWrong, LANDAP_PORT, 1, 4, 0},
        CredentialCase{"ServiceWrong", {}, 0x105, kWrong, LANDAP_SERVICE_PORT, 1, 64, 0},
        CredentialCase{"EnabledQueryNeedsNone", {{"tilvoEnabled", 5}}, 0xD1, nullptr, LANDAP_SERVICE_PORT, 0, 16, 5},
        CredentialCase{"SupportedListNeedsNone", {{"supported", {0xA6, 0xA7}}}, 0xA5, nullptr, LANDAP_PORT, 0, 4,
                       0x00A700A6}),
    [](const testing::TestParamInfo<CredentialCase>& info) { return std::string(info.param.name); });

TEST_F(CamsimCamera, WrongAttemptsInARowLockTheCamera)
{
    start({{"lockAfter", 2}});
    answer(0xA3, authField(kAdmin, kWrong));
    answer(0xA3, signedIn());  // a right one starts the count again
    answer(0xA3, authField(kAdmin, kWrong));
    // The count has run 1, 0, 1 and now reaches 2. This attempt is still answered like any wrong
    // one, with error code 0; the request after it meets the lock, error code 4, even with the
    // right password.
    EXPECT_EQ(le32(answer(0xA3, authField(kAdmin, kWrong)), 0), 0u);
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(le32(answer(0xA3, signedIn()), 0), 0u);
    EXPECT_EQ(errorCode, 4);
    answer(0xC0, signedIn());
    EXPECT_EQ(errorCode, 4);
}

TEST_F(CamsimCamera, BasicSettingsWriteShowsInTheNextDeviceInfo)
{
    start({{"flags1", 0x06}, {"flags2", 0x31}});
    // These 89 bytes have the layout of body bytes 204 to 292 in the device info, with port 8081
    // as 91 1F. The flags at offsets 70 and 71, after 64 of name, 4 of address and 2 of port, are
    // sent as 0 to show that they are not taken over.
    const Bytes set = withData(textField("Moved", 64), {192, 0, 2, 77, 0x91, 0x1F, 0, 0, 255, 255, 0, 0,
                                                        192, 0, 2, 1, 198, 51, 100, 53, 198, 51, 100, 54, 1});
    Bytes reply = answer(0xA2, signedIn(set));
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(reply.size(), 16u);

    std::vector<OutgoingReply> out = send(0xA1);
    ASSERT_EQ(out.size(), 1u);
    const Bytes& d = out[0].bytes;
    Bytes expected = set;
    expected[70] = 0x06;  // the camera keeps its flags
    expected[71] = 0x31;
    EXPECT_EQ(Bytes(d.begin() + 22 + 204, d.begin() + 22 + 293), expected);
    EXPECT_EQ(Bytes(d.begin() + 12, d.begin() + 16), (Bytes{192, 0, 2, 77}));  // header cameraIP
}

TEST_F(CamsimCamera, FactoryResetRestoresSettingsAndCredentials)
{
    start({{"waitMs", {{"0xAB", 20000}}}, {"resultValue", 7}});
    answer(0xA2, signedIn(textField("Renamed", 89)));
    answer(0xA4, signedIn(authField(kAdmin, kWrong)));  // the password becomes "wrong"
    EXPECT_EQ(errorCode, 0);
    EXPECT_EQ(le32(answer(0xA3, signedIn()), 0), 0u);

    // The reset must be signed with the password now in force; the original one counts again only
    // afterwards.
    Bytes reply = answer(0xAB, authField(kAdmin, kWrong));
    EXPECT_EQ(errorCode, 0);
    // resultValue stands at offset 4 and the wait at offset 8: 20000 ms is 0x4E20, sent as 20 4E
    // 00 00.
    EXPECT_EQ(reply, (Bytes{0, 0, 0, 0, 7, 0, 0, 0, 0x20, 0x4E, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(le32(answer(0xA3, signedIn()), 0), 1u);
    EXPECT_EQ(textAt(answer(0xA1), 204, 64), "Door");
}

struct MaskCase {
    const char* name;
    uint8_t mask;
    uint8_t switches;  // in the write
    uint8_t storedSwitches;
    const char* storedText1;
};

class CamsimAdvNetwork : public CamsimCamera, public testing::WithParamInterface<MaskCase> {};

TEST_P(CamsimAdvNetwork, WriteTakesWhatTheMaskSelects)
{
    const MaskCase& c = GetParam();
    start({{"advNetwork", {{"switches", 5}, {"advText1", "one"}, {"advText2", "two"}, {"advByte", 1},
                           {"advText3", "three"}}},
           {"ddnsProviders", "a;b;;c;"}});
    // A write has 324 bytes: a byte that goes with the text pair, two texts of 64, the switches at
    // 129, the mask at 130, one more byte at 131 and the third text from 132. The last two are
    // stored whatever the mask says.
    Bytes write(324, 0);
    write[0] = c.mask & 0x08 ? 1 : 0;
    std::memcpy(&write[1], "new1", 4);
    std::memcpy(&write[65], "new2", 4);
    write[129] = c.switches;
    write[130] = c.mask;
    write[131] = 0x42;
    std::memcpy(&write[132], "new3", 4);
    answer(0xA7, signedIn(write));
    ASSERT_EQ(errorCode, 0);

    Bytes read = answer(0xA6, signedIn());
    // The reply is the 324-byte record, a length byte and 200 bytes of provider list. The length 7
    // counts all characters of a;b;;c; with the empty entry left in.
    ASSERT_EQ(read.size(), 525u);
    // The first byte reads as 0 even in the cases where the write set it to 1.
    EXPECT_EQ(read[0], 0);
    EXPECT_EQ(read[129], c.storedSwitches);
    EXPECT_EQ(read[130], c.mask);
    EXPECT_EQ(read[131], 0x42);
    EXPECT_EQ(textAt(read, 1, 64), c.storedText1);
    EXPECT_EQ(textAt(read, 132, 64), "new3");
    EXPECT_EQ(read[324], 7);
    EXPECT_EQ(textAt(read, 325, 200), "a;b;;c;");
}

// The low three mask bits select switches one by one, and 0x08 the text pair. In TwoSwitches the
// stored 5 is binary 101, the write 010 and the mask 011: bit 2 stays and the lower two come from
// the write, giving 110, or 6.
INSTANTIATE_TEST_SUITE_P(
    Masks, CamsimAdvNetwork,
    testing::Values(MaskCase{"Nothing", 0x00, 0x02, 0x05, "one"},
                    MaskCase{"TwoSwitches", 0x03, 0x02, 0x06, "one"},
                    MaskCase{"TextPair", 0x08, 0x00, 0x05, "new1"},
                    MaskCase{"Everything", 0x0F, 0x00, 0x00, "new1"}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

struct SurveyCase {
    const char* name;
    size_t stations;
    json faults;
    std::vector<size_t> sizes;     // datagram sizes
    std::vector<uint16_t> counts;  // stations in each, as the trailer says
    std::vector<uint16_t> markers;
};

class CamsimSurvey : public CamsimCamera, public testing::WithParamInterface<SurveyCase> {};

TEST_P(CamsimSurvey, StationsComeTwentyToADatagram)
{
    const SurveyCase& c = GetParam();
    json stations = json::array();
    for (size_t i = 0; i < c.stations; ++i)
        stations.push_back({{"ssid", "S" + std::to_string(i + 1)}, {"stationValue", i}, {"stationOptions", "0x4321"}});
    start({{"stations", stations}, {"faults", c.faults}});
    std::vector<OutgoingReply> out = send(0xAE, signedIn());
    std::vector<size_t> sizes;
    std::vector<uint16_t> counts, markers;
    size_t next = 1;
    for (const OutgoingReply& reply : out) {
        const Bytes& d = reply.bytes;
        sizes.push_back(d.size());
        // Each datagram ends with four bytes: the number of stations in it and a marker, 0xFFFF
        // when more are to follow and 0 in the last.
        counts.push_back(Field16(d, d.size() - 4));
        markers.push_back(Field16(d, d.size() - 2));
        // A station takes 36 bytes: 33 of name, one of value, two of options. The condition stops
        // before the trailer: with 20 stations the last begins at 706, and 742 + 4 is no longer
        // below 746. next runs on across datagrams, so a station lost at the boundary shows.
        for (size_t at = 22; at + 4 < d.size(); at += 36, ++next) {
            EXPECT_EQ(textAt(d, at, 33), "S" + std::to_string(next));
            EXPECT_EQ(d[at + 33], next - 1);
            EXPECT_EQ(Field16(d, at + 34), 0x4321);
        }
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(markers, c.markers);
}

// 22 + 20 * 36 + 4 gives 746, and with 5 stations 206. Exactly 20 stations need no second
// datagram, and an empty list still gets a reply of 26 bytes. In the last case the first datagram
// promises more and nothing follows.
INSTANTIATE_TEST_SUITE_P(
    Lists, CamsimSurvey,
    testing::Values(SurveyCase{"TwentyFive", 25, json::object(), {746, 206}, {20, 5}, {0xFFFF, 0}},
                    SurveyCase{"Twenty", 20, json::object(), {746}, {20}, {0}},
                    SurveyCase{"None", 0, json::object(), {26}, {0}, {0}},
                    SurveyCase{"ContinuationNeverComes", 25, {{"surveyStopAfter", 1}}, {746}, {20}, {0xFFFF}}),
    [](const testing::TestParamInfo<SurveyCase>& info) { return std::string(info.param.name); });

TEST_F(CamsimCamera, TilvoIsAnsweredOnlyOnTheServicePort)
{
    start({{"tilvoUrl", "http://203.0.113.9/t"}});
    EXPECT_TRUE(send(0xD1, {}, LANDAP_PORT).empty());
    // On the ordinary port even the right credentials get silence, not an error.
    EXPECT_TRUE(send(0xD2, signedIn(Bytes(16, 0)), LANDAP_PORT).empty());
    EXPECT_EQ(answer(0xD1, {}, LANDAP_SERVICE_PORT), Bytes(16, 0));

    Bytes enable(16, 0);
    enable[0] = 0x80;
    EXPECT_EQ(answer(0xD2, signedIn(enable), LANDAP_SERVICE_PORT).size(), 16u);
    EXPECT_EQ(answer(0xD1, {}, LANDAP_SERVICE_PORT)[0], 0x80);
    EXPECT_EQ(textAt(answer(0x105, signedIn(), LANDAP_SERVICE_PORT), 0, 64), "http://203.0.113.9/t");
}

TEST_F(CamsimCamera, WrittenWirelessRecordsAreReadBack)
{
    start({{"wirelessCapability", {{"capWord0", 1}, {"capByte5", 6}, {"capWord1", "0x0A0B0C0D"}}}});
    Bytes settings(238), simple(108);
    // Within a record no two bytes are alike, so a shift or swap shows: settings run from 1 to
    // 238, simple from 200 down to 93.
    for (size_t i = 0; i < settings.size(); ++i) settings[i] = static_cast<uint8_t>(i + 1);
    for (size_t i = 0; i < simple.size(); ++i) simple[i] = static_cast<uint8_t>(200 - i);
    answer(0xA9, signedIn(settings));
    answer(0xB0, signedIn(simple));

    // capWord0 takes four bytes, then come six single bytes of which capByte5 is the last, then
    // capWord1 low byte first. The 0xA8 reply is the 238 written bytes followed by these 14.
    const Bytes capability = {1, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(answer(0xA8, signedIn()), withData(settings, capability));
    EXPECT_EQ(answer(0xAF, signedIn()), simple);
}

TEST_F(CamsimCamera, SetClockIsReportedAndRunsWhenTold)
{
    start({{"clockRuns", true}});
    Bytes record(100, 0);
    std::memcpy(record.data(), "20270101000000", 14);
    record[16] = 0x34;
    record[18] = 7;
    record[19] = 9;
    std::memcpy(&record[20], "zone", 4);
    answer(0xAD, signedIn(record), LANDAP_PORT, 1000);

    // Set at 1000 and read at 1061, the clock has run 61 s, so midnight becomes 00:01:01. The
    // device info asked for at 1000 shows midnight: it too uses the clock that was set, not the
    // time text of the ReplyContext.
    Bytes read = answer(0xAC, signedIn(), LANDAP_PORT, 1061);
    EXPECT_EQ(textAt(read, 0, 16), "20270101000101");
    EXPECT_EQ(Bytes(read.begin() + 16, read.begin() + 24), (Bytes{0x34, 0, 7, 9, 'z', 'o', 'n', 'e'}));
    EXPECT_EQ(textAt(answer(0xA1, {}, LANDAP_PORT, 1000), 293, 16), "20270101000000");
}

struct OverrideCase {
    const char* name;
    json entry;  // the camera's 0xA2 entry
    Bytes body;
    const char* nameAfter;
};

class CamsimOverride : public CamsimCamera, public testing::WithParamInterface<OverrideCase> {};

TEST_P(CamsimOverride, ConfiguredBodyReplacesTheCommandFaultsKeepIt)
{
    const OverrideCase& c = GetParam();
    start({{"commands", {{"0xA2", c.entry}}}});
    std::vector<OutgoingReply> out = send(0xA2, signedIn(textField("Renamed", 89)));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(LandapView(out[0].bytes).body(), c.body);
    EXPECT_EQ(textAt(answer(0xA1), 204, 64), c.nameAfter);
}

// A body in the entry is sent as it stands and the write is not carried out, so the name stays
// Door. An entry with only a delay leaves the command at work: 16 zero bytes come back and the
// name changes.
INSTANTIATE_TEST_SUITE_P(
    Entries, CamsimOverride,
    testing::Values(OverrideCase{"Body", {{"body", "05000000"}}, {5, 0, 0, 0}, "Door"},
                    OverrideCase{"FaultsOnly", {{"delayMs", 5}}, Bytes(16, 0), "Renamed"}),
    [](const testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

}  // namespace
