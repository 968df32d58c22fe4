// Basic network settings, credentials, advanced network with DDNS providers,
// and date and time, against camsim cameras.
#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "ByteOrder.h"
#include "WireTest.h"

namespace {

// A request's bytes with its sequence number and command code zeroed.
std::vector<uint8_t> Unnumbered(std::vector<uint8_t> bytes)
{
    LANDAPHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    header.sequence.set(0);
    header.command.set(0);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

class Settings : public FinderTest {
protected:
    // The camera at kMac with credentials the finder holds too.
    json Guarded(const std::string& name = "Cam", const std::string& ip = "192.0.2.101")
    {
        json camera = Camera(kMac, name, ip);
        camera["user"] = "admin";
        camera["password"] = "right";
        return camera;
    }
    void Authenticate(const char* password = "right")
    {
        ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", password), 0);
    }
    _QVFCamInfo Info()
    {
        _QVFCamInfo info = {};
        uint32_t size = sizeof info;
        EXPECT_EQ(QVFGetCameraInfo(finder, 0, &info.header, &size), 0);
        return info;
    }
    // Body bytes of the last request of a command, after the auth field.
    std::vector<uint8_t> LastData(int command)
    {
        std::vector<LoggedDatagram> sent = DirectedRequests(command);
        if (sent.empty())
            return {};
        return sent.back().header().body(128);
    }
};

TEST_F(Settings, RecordReadBackUnchangedSendsTheDeviceInformationSlice)
{
    json camera = Guarded("Round trip", "192.0.2.55");
    camera["flags1"] = 0x06;
    camera["flags2"] = 0x31;
    camera["dhcp"] = true;
    camera["webPort"] = 8081;
    StartConfig({{"cameras", {camera}}}, 1, {"--log-sent"});
    finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    Authenticate();

    _QVFCamInfo info = Info();
    std::vector<LoggedDatagram> replies = lan->cameraSentLog(1);
    ASSERT_FALSE(replies.empty());
    const LoggedDatagram deviceInfo = replies.back();  // the refresh's reply
    ASSERT_EQ(deviceInfo.bytes.size(), 334u);

    _QVFFinderResult result;
    EXPECT_EQ(QVFSetCameraInfo(finder, 0, &info.header, 0, &result, 1), 0);
    const LoggedDatagram sent = DirectedRequests(0xA2).back();
    ASSERT_EQ(sent.bytes.size(), 22u + 217u);
    EXPECT_EQ(sent.header().bodyLength(), 217);
    const std::vector<uint8_t> infoBody = deviceInfo.header().body();
    std::vector<uint8_t> expected(infoBody.begin() + 204, infoBody.begin() + 293);
    expected[70] = 0;  // the two flag bytes are not transmitted
    expected[71] = 0;
    EXPECT_EQ(Hex(sent.header().body(128)), Hex(expected));
}

TEST_F(Settings, HeaderDecidesWhetherTheRecordIsSent)
{
    FindCamera(Guarded());
    Authenticate();
    _QVFCamInfo info = Info();
    _QVFFinderResult result = {};

    le::store32(&info.header.bodySize, 155);
    EXPECT_EQ(QVFSetCameraInfo(finder, 0, &info.header, 376, &result, 1), -1);
    EXPECT_EQ(DirectedRequests(0xA2).size(), 0u);

    le::store32(&info.header.bodySize, 156);
    std::strcpy(info.dns2, "192.168.0.300");  // not an address: goes out as all ones
    EXPECT_EQ(QVFSetCameraInfo(finder, 0, &info.header, 1, &result, 1), 0);
    ASSERT_EQ(DirectedRequests(0xA2).size(), 1u);
    std::vector<uint8_t> data = LastData(0xA2);
    EXPECT_EQ(Hex(std::vector<uint8_t>(data.begin() + 84, data.begin() + 88)), "ffffffff");
}

TEST_F(Settings, NewAddressIsSeenByTheNextRefreshAndTheNextSearch)
{
    FindCamera(Guarded("Mover", "192.0.2.101"));
    Authenticate();
    _QVFCamInfo info = Info();
    std::strcpy(info.ipAddress, "192.0.2.77");
    std::strcpy(info.cameraName, "Moved");
    _QVFFinderResult result;
    ASSERT_EQ(QVFSetCameraInfo(finder, 0, &info.header, sizeof info, &result, 1), 0);

    _QVFCamNetwork network;
    ASSERT_EQ(QVFGetCameraNetwork(finder, 0, &network), 0);
    EXPECT_STREQ(network.ipAddress, "192.0.2.77");
    EXPECT_STREQ(network.dns2, "0.0.0.0");
    EXPECT_STREQ(Info().cameraName, "Moved");

    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    ASSERT_EQ(QVFGetCameraNum(finder), 1);
    uint32_t size = sizeof info;
    ASSERT_EQ(QVFGetCameraInfoL(finder, 0, &info.header, &size), 0);
    EXPECT_STREQ(info.ipAddress, "192.0.2.77");
}

TEST_F(Settings, VerificationResultsFollowTheCamerasAnswer)
{
    struct Case {
        const char* what;
        json answer;  // camsim's 0xA3 entry; empty: its own check
        const char* password;
        int expected;
    };
    const Case cases[] = {
        {"right credentials", json::object(), "right", 0},
        {"wrong credentials", json::object(), "wrong", -2},
        {"error code 4", {{"errorCode", 4}, {"body", HexWords({1})}}, "right", -8},
        {"error code 1", {{"errorCode", 1}, {"body", HexWords({1})}}, "right", -2},
        {"eight-byte body", {{"body", HexWords({1, 1})}}, "right", -1},
    };
    std::vector<json> cameras;
    for (size_t i = 0; i < std::size(cases); ++i) {
        char mac[18];
        snprintf(mac, sizeof mac, "00:11:22:33:66:%02x", unsigned(i));
        json camera = Camera(mac, cases[i].what, "192.0.2.101");
        camera["user"] = "admin";
        camera["password"] = "right";
        if (!cases[i].answer.empty())
            camera["commands"] = {{"0xA3", cases[i].answer}};
        cameras.push_back(camera);
    }
    FindCameras(cameras);
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(QVFSetFinderCamAuth(finder, int(i), "admin", cases[i].password), 0);
        EXPECT_EQ(QVFFinderVerifyAuth(finder, int(i)), cases[i].expected) << cases[i].what;
    }
}

TEST_F(Settings, CredentialChangeKeepsTheUserNameAndTheFinderKeepsTheOldPair)
{
    FindCamera(Guarded());
    Authenticate();
    _QVFFinderResult result;
    EXPECT_EQ(QVFChangeAdminPassword(finder, 0, "admin", nullptr, &result, 1), -1);
    EXPECT_EQ(DirectedRequests(0xA4).size(), 0u);

    ASSERT_EQ(QVFChangeAdminPassword(finder, 0, nullptr, "n3w", &result, 1), 0);
    std::vector<uint8_t> data = LastData(0xA4);
    ASSERT_EQ(data.size(), 128u);
    std::string newUser(data.begin(), data.begin() + 64);
    std::string newPassword(data.begin() + 64, data.end());
    EXPECT_EQ(newUser, std::string("YWRtaW4=") + std::string(56, '\0'));  // "admin"
    EXPECT_EQ(newPassword, std::string("bjN3") + std::string(60, '\0'));  // "n3w"

    // The finder still sends the old credentials, which the camera now refuses.
    EXPECT_EQ(QVFFinderVerifyAuth(finder, 0), -2);
    const std::vector<uint8_t> verify = DirectedRequests(0xA3).back().header().body();
    EXPECT_EQ(std::string(verify.begin() + 64, verify.begin() + 72), "cmlnaHQ=");
    Authenticate("n3w");
    EXPECT_EQ(QVFFinderVerifyAuth(finder, 0), 0);
}

TEST_F(Settings, ReAddressedCameraIsFoundUnderItsNewSettings)
{
    // A camera fresh from the box sits on another subnet and answers by
    // broadcast; it is moved into the finder's subnet with new credentials.
    json camera = Guarded("Boxed", "203.0.113.50");
    camera["gateway"] = "203.0.113.1";
    camera["replyByBroadcast"] = true;
    FindCamera(camera);
    Authenticate();

    _QVFCamInfo info = Info();
    std::strcpy(info.ipAddress, "192.0.2.60");
    std::strcpy(info.gateway, "192.0.2.1");
    _QVFFinderResult result;
    ASSERT_EQ(QVFSetCameraInfo(finder, 0, &info.header, sizeof info, &result, 0), 0);
    ASSERT_EQ(QVFChangeAdminPassword(finder, 0, "admin", "s3cond", &result, 0), 0);
    Authenticate("s3cond");
    ASSERT_EQ(QVFCommitSettings(finder, 0, &result, 0), 0);

    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    MAC_ADDR mac;
    std::memcpy(mac.addr, kMacBytes, 6);
    int index = QVFFindCameraIdxByMAC(finder, &mac);
    ASSERT_EQ(index, 0);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, index, "admin", "s3cond"), 0);
    EXPECT_EQ(QVFFinderVerifyAuth(finder, index), 0);
    uint32_t size = sizeof info;
    ASSERT_EQ(QVFGetCameraInfo(finder, index, &info.header, &size), 0);
    EXPECT_STREQ(info.ipAddress, "192.0.2.60");
    EXPECT_STREQ(info.gateway, "192.0.2.1");
}

TEST_F(Settings, MaintenanceRequestsDifferOnlyInTheirCode)
{
    json camera = Guarded();
    for (const char* code : {"0xC0", "0xAA", "0xAB"})
        camera["commands"][code] = {{"body", HexWords({0, 0, 0, 0})}};
    FindCamera(camera);
    Authenticate();
    _QVFFinderResult result;
    EXPECT_EQ(QVFCommitSettings(finder, 0, &result, 1), 0);
    EXPECT_EQ(QVFResetCamera(finder, 0, &result, 1), 0);
    EXPECT_EQ(QVFFactoryResetCamera(finder, 0, &result, 1), 0);

    std::vector<LoggedDatagram> sent;
    for (const LoggedDatagram& d : DirectedRequests())
        if (d.header().command() != 0xA1)
            sent.push_back(d);
    ASSERT_EQ(sent.size(), 3u);
    const uint16_t codes[] = {0xC0, 0xAA, 0xAB};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(sent[i].bytes.size(), 150u);
        EXPECT_EQ(sent[i].header().command(), codes[i]);
        EXPECT_EQ(Unnumbered(sent[i].bytes), Unnumbered(sent[0].bytes));
    }
}

// A 0xA6 reply body: settings with these switches, then a provider list.
std::string AdvNetworkBody(uint8_t switches, const std::string& providers, uint8_t listLength)
{
    std::vector<uint8_t> body(525, 0);
    std::memcpy(&body[1], "text-one", 8);
    std::memcpy(&body[65], "text-two", 8);
    body[129] = switches;
    body[130] = 0x0F;
    body[131] = 0x42;
    std::memcpy(&body[132], "text-three", 10);
    std::memcpy(&body[196], "text-four", 9);
    std::memcpy(&body[260], "text-five", 9);
    body[324] = listLength;
    std::memcpy(&body[325], providers.data(), providers.size());
    return Hex(body);
}

TEST_F(Settings, ProviderTextBecomesTheNameListAndIsCachedForAMinute)
{
    json cut = Camera("00:11:22:33:44:02", "Cut", "192.0.2.102");
    cut["commands"] = {{"0xA6", {{"body", AdvNetworkBody(0, "a;b;;c;", 3)}}}};
    json camera = Guarded();
    camera["commands"] = {{"0xA6", {{"body", AdvNetworkBody(0, "a;b;;c;", 9)}}}};
    FindCameras({camera, cut});
    Authenticate();

    int count = 0;
    ASSERT_EQ(QVFGetDDNSProvidersCount(finder, 0, &count), 0);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(QVFGetDDNSProvidersCount(finder, 0, &count), 0);
    EXPECT_EQ(DirectedRequests(0xA6).size(), 1u);  // the second answer came from the list

    char name[16];
    const char* expected[] = {"a", "b", nullptr, "c", nullptr};
    for (int i = 0; i < 5; ++i) {
        std::memset(name, 'x', sizeof name);
        int result = QVFGetDDNSProviderList(finder, 0, i, name, sizeof name);
        if (expected[i]) {
            EXPECT_EQ(result, 0) << i;
            EXPECT_STREQ(name, expected[i]);
        } else {
            EXPECT_EQ(result, -1) << i;
        }
    }
    EXPECT_EQ(QVFGetDDNSProviderList(finder, 0, 5, name, sizeof name), -1);

    ASSERT_EQ(QVFGetDDNSProvidersCount(finder, 1, &count), 0);
    EXPECT_EQ(count, 2);  // "a;b" of the text's first three bytes
}

TEST_F(Settings, ProviderNameIsCopiedAsStrncpyDoes)
{
    json camera = Guarded();
    camera["commands"] = {{"0xA6", {{"body", AdvNetworkBody(0, "sixchr", 6)}}}};
    FindCamera(camera);
    Authenticate();
    char name[12];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(QVFGetDDNSProviderList(finder, 0, 0, name, 4), 0);
    EXPECT_EQ(std::string(name, 12), "sixcxxxxxxxx");
    ASSERT_EQ(QVFGetDDNSProviderList(finder, 0, 0, name, 10), 0);
    EXPECT_EQ(std::string(name, 12), std::string("sixchr\0\0\0\0xx", 12));
}

TEST_F(Settings, SelectionMaskDecidesWhatAnAdvancedWriteCarries)
{
    json camera = Guarded();
    camera["commands"] = {{"0xA6", {{"body", AdvNetworkBody(7, "", 0)}}},
                          {"0xA7", {{"body", HexWords({0, 0, 0, 0})}}}};
    FindCamera(camera);
    Authenticate();

    _QVFAdvNetwork adv;
    std::memset(&adv, 0xEE, sizeof adv);
    uint32_t size = 347;
    EXPECT_EQ(QVFGetAdvNetwork(finder, 0, &adv.header, &size), -4);
    EXPECT_EQ(size, 348u);
    ASSERT_EQ(QVFGetAdvNetwork(finder, 0, &adv.header, &size), 0);
    EXPECT_EQ(adv.header.bodySize, 340u);
    EXPECT_EQ(adv.fieldMask, 0x0Fu);
    EXPECT_EQ(adv.switch0, 1u);
    EXPECT_EQ(adv.switch1, 2u);
    EXPECT_EQ(adv.switch2, 4u);
    EXPECT_STREQ(adv.advText1, "text-one");
    EXPECT_EQ(adv.advByte, 0x42);
    EXPECT_STREQ(adv.advText5, "text-five");

    _QVFFinderResult result;
    EXPECT_EQ(QVFSetAdvNetwork(finder, 0, &adv.header, 347, &result, 1), -1);
    EXPECT_EQ(DirectedRequests(0xA7).size(), 0u);

    adv.fieldMask = 0;
    ASSERT_EQ(QVFSetAdvNetwork(finder, 0, &adv.header, sizeof adv, &result, 1), 0);
    std::vector<uint8_t> data = LastData(0xA7);
    ASSERT_EQ(data.size(), 324u);
    EXPECT_EQ(data[0], 0);                         // no text pair
    EXPECT_EQ(data[1], 0);                         // advText1 empty
    EXPECT_EQ(data[65], 0);                        // advText2 empty
    EXPECT_EQ(data[129], 0);                       // no switch
    EXPECT_EQ(data[130], 0);                       // the mask itself
    EXPECT_EQ(data[131], 0x42);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&data[132])), "text-three");
    EXPECT_EQ(data[132 + 10], 0);                  // zeros after a text
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&data[260])), "text-five");

    adv.fieldMask = 0x0B;  // switch0, switch1 and the text pair
    ASSERT_EQ(QVFSetAdvNetwork(finder, 0, &adv.header, sizeof adv, &result, 1), 0);
    data = LastData(0xA7);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&data[1])), "text-one");
    EXPECT_EQ(data[129], 0x03);
    EXPECT_EQ(data[130], 0x0B);
}

class SettingsInUTC : public Settings {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        hadTZ = tz != nullptr;
        savedTZ = tz ? tz : "";
        setenv("TZ", "UTC0", 1);
        tzset();
        Settings::SetUp();
    }
    void TearDown() override
    {
        Settings::TearDown();
        if (hadTZ)
            setenv("TZ", savedTZ.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadTZ = false;
    std::string savedTZ;
};

TEST_F(SettingsInUTC, ClockTravelsAsLocalTimeTextBothWays)
{
    std::vector<uint8_t> body(100, 0);
    std::memcpy(body.data(), "20270101000000", 14);
    body[16] = 0x34;
    body[17] = 0x12;
    body[18] = 7;
    body[19] = 9;
    std::memcpy(&body[20], "zone", 4);
    json camera = Guarded();
    camera["commands"] = {{"0xAC", {{"body", Hex(body)}}},
                          {"0xAD", {{"body", HexWords({0, 0, 0, 0})}}}};
    FindCamera(camera);
    Authenticate();

    _QVFDatetime clock;
    std::memset(&clock, 0xEE, sizeof clock);
    uint32_t size = 103;
    EXPECT_EQ(QVFGetCameraDatetime(finder, 0, &clock.header, &size), -4);
    EXPECT_EQ(size, 104u);
    EXPECT_EQ(clock.header.version, 0xEEEEEEEEu);  // untouched
    ASSERT_EQ(QVFGetCameraDatetime(finder, 0, &clock.header, &size), 0);
    EXPECT_EQ(clock.header.bodySize, 96u);
    EXPECT_EQ(clock.clockTime, 1798761600u);  // 2027-01-01 00:00:00 UTC
    EXPECT_EQ(clock.clockWord, 0x1234);
    EXPECT_EQ(clock.reserved1[0], 0xEE);
    EXPECT_EQ(clock.clockByte, 7u);
    EXPECT_EQ(clock.clockByte2, 9u);
    EXPECT_STREQ(clock.clockText2, "zone");

    // The same record back, with junk in the reserved bytes.
    std::memset(clock.reserved2, 0xAB, sizeof clock.reserved2);
    _QVFFinderResult result;
    ASSERT_EQ(QVFSetCameraDatetime(finder, 0, &clock.header, 0, &result, 1), 0);
    std::vector<uint8_t> data = LastData(0xAD);
    ASSERT_EQ(data.size(), 100u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data())), "20270101000000");
    EXPECT_EQ(data[16], 0x34);
    EXPECT_EQ(data[18], 7);
    EXPECT_EQ(data[19], 9);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 84, data.end()), std::vector<uint8_t>(16, 0));
}

}  // namespace
