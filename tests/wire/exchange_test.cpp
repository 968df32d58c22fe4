// Directed exchanges with one camera: retries, reply rules, the refresh and
// the supported command list, through the exported functions.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "QVFLANFinderLib.h"
#include "ScriptedPeer.h"
#include "WireTest.h"

namespace {

class Exchange : public FinderTest {};

// The gaps between the unanswered attempts of one schedule, which start
// at `first` in `requests`: attempt k waits 1800 ms plus 0 to 499, grown
// by 200 to 499 ms per attempt before it, and the transport notices
// silence once a second, so it lasts that wait rounded up to the second.
// Five growths add at least a second, so the waits cannot stand still.
void ExpectGrowingRetryWaits(const std::vector<LoggedDatagram>& requests, size_t first,
                             size_t attempts)
{
    ASSERT_LE(first + attempts, requests.size());
    std::vector<double> gaps;
    for (size_t k = first; k + 1 < first + attempts; ++k)
        gaps.push_back((requests[k + 1].timeMs - requests[k].timeMs) / 1000.0);
    constexpr double kEarly = 0.15, kLate = 0.6;  // the machine's scheduling
    for (size_t k = 0; k < gaps.size(); ++k) {
        const double shortest = std::ceil((1800 + 200 * k) / 1000.0);
        const double longest = std::ceil((2299 + 499 * k) / 1000.0);
        EXPECT_GE(gaps[k], shortest - kEarly) << "wait of attempt " << k + 1;
        EXPECT_LE(gaps[k], longest + kLate) << "wait of attempt " << k + 1;
        if (k > 0) {
            EXPECT_GE(gaps[k], gaps[k - 1] - kEarly) << "wait of attempt " << k + 1;
        }
        if (k >= 5) {
            EXPECT_GE(gaps[k], gaps[k - 5] + 1 - kEarly) << "wait of attempt " << k + 1;
        }
    }
}

TEST_F(Exchange, SilentCameraGetsEightRequestsWithTheRetriesCountingDown)
{
    json camera = Camera(kMac, "Mute", "192.0.2.101");
    camera["faults"] = {{"directed", {{"silent", true}}}};
    FindCamera(camera);

    _QVFFinderResult result = {1, 2, 3};
    OutputCapture output;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QVFCommitSettings(finder, 0, &result, 0), -1);
    double took = SecondsSince(start);
    std::string printed = output.Finish();

    const std::vector<LoggedDatagram> sent = DirectedRequests(0xC0);
    EXPECT_EQ(sent.size(), 8u);
    ExpectGrowingRetryWaits(sent, 0, 8);
    EXPECT_EQ(CountLines(printed, "Commit Data result:  0 bytes!"), 8) << printed;
    for (int left = 6; left >= 0; --left)
        EXPECT_EQ(CountLines(printed, "Get iRet=0 != nRcvSize=38, so Retry : last iRetry=" +
                                          std::to_string(left)),
                  1)
            << printed;
    EXPECT_GE(took, 23.0);
    EXPECT_LE(took, 37.0);
    // The forward cleared the words and nothing usable came back.
    EXPECT_EQ(result.failureCode, 0);
    EXPECT_EQ(result.resultValue, 0);
    EXPECT_EQ(result.waitTime, 0u);
}

TEST_F(Exchange, RefreshOfASilentCameraSendsFourMarkedThenFourUnmarkedRequests)
{
    json camera = Camera(kMac, "Mute", "192.0.2.101");
    camera["faults"] = {{"directed", {{"silent", true}}}};
    FindCamera(camera);

    _QVFCamInfo info;
    uint32_t size = sizeof info;
    OutputCapture output;
    EXPECT_EQ(QVFGetCameraInfo(finder, 0, &info.header, &size), -1);
    std::string printed = output.Finish();

    std::vector<LoggedDatagram> sent = DirectedRequests(0xA1);
    ASSERT_EQ(sent.size(), 8u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].bytes.size(), 22u);
        EXPECT_EQ(sent[i].header().errorCode(), i < 4 ? 0x7777 : 0) << "request " << i + 1;
    }
    // Each pass starts its waits afresh; the first pass's last wait ends
    // where the second pass begins.
    ExpectGrowingRetryWaits(sent, 0, 5);
    ExpectGrowingRetryWaits(sent, 4, 4);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(CountLines(printed, "Retry " + std::to_string(n) + " time"), 2) << printed;

    // The information of the discovery is still at hand.
    EXPECT_EQ(QVFGetCameraInfoL(finder, 0, &info.header, &size), 0);
    EXPECT_STREQ(info.cameraName, "Mute");
}

// A seed of the standard generator, which the library draws the random
// parts of its waits from and never seeds: the first draw (the addition)
// keeps the first wait under 2 s and the second (the first growth) carries
// the next wait past 2 s, each with room for a late wake-up. Growth then
// shows at the second attempt, which waits a whole second longer.
unsigned SeedWhoseFirstGrowthCrossesASecond()
{
    for (unsigned seed = 1;; ++seed) {
        srand(seed);
        const int addition = rand() % 500;
        const int growth = 200 + rand() % 300;
        if (addition <= 50 && addition + growth >= 400)
            return seed;
    }
}

TEST_F(Exchange, SecondAttemptWaitsLongerThanTheFirst)
{
    json camera = Camera(kMac, "Late", "192.0.2.101");
    camera["commands"] = {{"0xC0", {{"answerFrom", 3}}}};
    FindCamera(camera);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", ""), 0);

    srand(SeedWhoseFirstGrowthCrossesASecond());
    OutputCapture output;
    EXPECT_EQ(QVFCommitSettings(finder, 0, nullptr, 1), 0);
    std::string printed = output.Finish();

    // 1800 + at most 50 ms, then that plus a growth to 2200 ms or more,
    // each noticed at the next whole second of silence.
    const std::vector<LoggedDatagram> sent = DirectedRequests(0xC0);
    ASSERT_EQ(sent.size(), 3u) << printed;
    const double first = (sent[1].timeMs - sent[0].timeMs) / 1000.0;
    const double second = (sent[2].timeMs - sent[1].timeMs) / 1000.0;
    EXPECT_NEAR(first, 2.0, 0.3);
    EXPECT_NEAR(second, 3.0, 0.3) << "the wait did not grow";
}

// The manager numbers every request it makes: each search and each
// command that reaches a camera takes the next number, whatever its port,
// and a call refused before that takes none. A camera that echoes any
// number would hide a counter that stood still, so the numbers are read
// off the requests themselves.
TEST_F(Exchange, EverySearchAndCommandTakesTheNextSequenceNumber)
{
    json camera = Camera(kMac, "Counted", "192.0.2.101");
    camera["user"] = "admin";
    camera["password"] = "pw";
    FindCamera(camera);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", "pw"), 0);

    _QVFCamInfo info;
    uint32_t size = sizeof info;
    EXPECT_EQ(QVFGetCameraInfo(finder, 0, &info.header, &size), 0);
    EXPECT_EQ(QVFCommitSettings(finder, 0, nullptr, 1), 0);
    EXPECT_EQ(QVFCommitSettings(finder, 1, nullptr, 1), -1);  // no such camera: nothing sent
    _QVFDatetime clock;
    size = sizeof clock;
    EXPECT_EQ(QVFGetCameraDatetime(finder, 0, &clock.header, &size), 0);
    EXPECT_EQ(QVFFinderVerifyAuth(finder, 0), 0);
    char url[64];
    short urlSize = sizeof url;
    EXPECT_EQ(QVFQueryTilvoURL(finder, 0, url, &urlSize), 0);  // port 62977
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", "pw"), 0);  // a search forgets them
    EXPECT_EQ(QVFCommitSettings(finder, 0, nullptr, 1), 0);

    struct Sent {
        int command;
        bool search;
    };
    const Sent expected[] = {{0xA1, true},   {0xA1, false}, {0xC0, false}, {0xAC, false},
                             {0xA3, false},  {0x105, false}, {0xA1, true},  {0xC0, false}};
    const std::vector<LoggedDatagram> requests = Received();
    ASSERT_EQ(requests.size(), std::size(expected));
    for (size_t i = 0; i < requests.size(); ++i) {
        const LandapView header = requests[i].header();
        EXPECT_EQ(header.command(), expected[i].command) << "request " << i;
        EXPECT_EQ(header.isForEveryCamera(), expected[i].search) << "request " << i;
        if (i > 0) {
            EXPECT_EQ(header.sequence(), uint16_t(requests[i - 1].header().sequence() + 1))
                << "request " << i << " (command " << std::hex << header.command() << ")";
        }
    }
}

class ExchangeWithPeer : public Exchange {
protected:
    int CameraHosts() const override { return 2; }
};

TEST_F(ExchangeWithPeer, RefreshIgnoresAnotherCamerasReplyAndListensAgain)
{
    json camera = Camera(kMac, "Slow", "192.0.2.101");
    camera["faults"] = {{"directed", {{"delayMs", 1000}}}};
    FindCamera(camera);

    // Another camera on host 2 answers the refresh at once, with its own
    // hardware address.
    std::atomic<int> answered{0};
    ScriptedPeer other(lan->namespaceOf("c2"), 62976, [&answered](const PeerDatagram& request) {
        std::vector<PeerReply> replies;
        if (answered > 0 || request.bytes.size() != 22 || !request.header().isFor(kMacBytes))
            return replies;
        ++answered;
        const uint8_t otherMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x99};
        std::vector<uint8_t> reply = ReplyHeader(request.header().sequence(), 0xA1, otherMac, 0, 312);
        reply.resize(334, 0);
        std::strcpy(reinterpret_cast<char*>(reply.data()) + 22 + 204, "Impostor");
        replies.push_back({reply, {}, nullptr});
        return replies;
    });

    _QVFCamInfo info;
    uint32_t size = sizeof info;
    EXPECT_EQ(QVFGetCameraInfo(finder, 0, &info.header, &size), 0);
    EXPECT_EQ(answered, 1) << "the other camera heard no refresh";
    EXPECT_STREQ(info.cameraName, "Slow");
    EXPECT_EQ(DirectedRequests(0xA1).size(), 1u);  // listened again without sending
}

// An answer that carries the number of the command before is no answer to
// this one, even when it comes first and is whole: host 2 hears each date
// read and answers it at once with the number of the read before.
TEST_F(ExchangeWithPeer, AnswerCarryingTheNumberOfTheCommandBeforeIsNoAnswer)
{
    json camera = Camera(kMac, "Clock", "192.0.2.101");
    camera["user"] = "admin";
    camera["clockText2"] = "camera";
    camera["faults"] = {{"directed", {{"delayMs", 300}}}};
    FindCamera(camera);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", ""), 0);

    std::atomic<int> before{-1};
    ScriptedPeer late(lan->namespaceOf("c2"), 62976, [&before](const PeerDatagram& request) {
        std::vector<PeerReply> replies;
        if (!request.header().isRequest() || request.header().command() != 0xAC ||
            !request.header().isFor(kMacBytes))
            return replies;
        if (before >= 0) {
            std::vector<uint8_t> reply = ReplyHeader(uint16_t(before), 0xAC, kMacBytes, 0, 100);
            reply.resize(122, 0);
            std::memcpy(reply.data() + 22, "20250102030405", 14);
            std::strcpy(reinterpret_cast<char*>(reply.data()) + 22 + 20, "before");
            replies.push_back({reply, {}, nullptr});
        }
        before = request.header().sequence();
        return replies;
    });

    _QVFDatetime clock = {};
    uint32_t size = sizeof clock;
    ASSERT_EQ(QVFGetCameraDatetime(finder, 0, &clock.header, &size), 0);
    EXPECT_STREQ(clock.clockText2, "camera");
    std::memset(&clock, 0, sizeof clock);
    size = sizeof clock;
    EXPECT_EQ(QVFGetCameraDatetime(finder, 0, &clock.header, &size), -1);
    EXPECT_STRNE(clock.clockText2, "before");
    EXPECT_EQ(late.Heard().size(), 2u);
}

struct ActionCase {
    const char* what;
    json command;  // camsim's answer to 0xC0
    int expected;
    _QVFFinderResult result;
    size_t requests;
};

TEST_F(Exchange, ActionRepliesBecomeResultAndCommandWords)
{
    const ActionCase cases[] = {
        {"sixteen-byte body", {{"body", HexWords({7, 8, 9, 10})}}, 0, {0, 8, 9}, 1},
        {"four-byte refusal in a whole reply", {{"body", HexWords({5})}, {"cutTo", 38}}, -1, {5, 0, 0}, 1},
        {"error code 2", {{"errorCode", 2}, {"body", HexWords({7, 8, 9, 10})}}, -1, {0, 0, 0}, 1},
        {"other error code", {{"errorCode", 1}, {"body", HexWords({7, 8, 9, 10})}}, -1, {0, 0, 0}, 1},
        {"short reply with error code 4 is not retried", {{"errorCode", 4}, {"body", HexWords({5})}},
         -1, {0, 0, 0}, 1},
        {"another sequence number", {{"sequenceDelta", 1}, {"body", HexWords({7, 8, 9, 10})}}, -1,
         {0, 0, 0}, 1},
    };
    std::vector<json> cameras;
    for (size_t i = 0; i < std::size(cases); ++i) {
        char mac[18];
        snprintf(mac, sizeof mac, "00:11:22:33:55:%02x", unsigned(i));
        json camera = Camera(mac, cases[i].what, "192.0.2.101");
        camera["commands"] = {{"0xC0", cases[i].command}};
        cameras.push_back(camera);
    }
    FindCameras(cameras);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const ActionCase& c = cases[i];
        _QVFFinderResult result = {-9, -9, 99};
        EXPECT_EQ(QVFCommitSettings(finder, int(i), &result, 1), c.expected) << c.what;
        EXPECT_EQ(result.failureCode, c.result.failureCode) << c.what;
        EXPECT_EQ(result.resultValue, c.result.resultValue) << c.what;
        EXPECT_EQ(result.waitTime, c.result.waitTime) << c.what;
    }
    EXPECT_EQ(Received(1, 0xC0).size(), std::size(cases));  // one request each
}

TEST_F(Exchange, ShortReplyIsRetriedThenJudgedZeroFilled)
{
    json camera = Camera(kMac, "Short", "192.0.2.101");
    camera["commands"] = {{"0xC0", {{"body", HexWords({5})}}}};  // a 26-byte reply
    FindCamera(camera);
    _QVFFinderResult result = {};
    OutputCapture output;
    EXPECT_EQ(QVFCommitSettings(finder, 0, &result, 0), -1);
    std::string printed = output.Finish();
    EXPECT_EQ(DirectedRequests(0xC0).size(), 8u);
    EXPECT_EQ(CountLines(printed, "Commit Data result:  26 bytes!"), 8) << printed;
    EXPECT_EQ(result.failureCode, 5);
    EXPECT_EQ(result.resultValue, 0);
    EXPECT_EQ(result.waitTime, 0u);
}

TEST_F(Exchange, CommandWaitsTheTimeTheCameraAsksForUnlessTold)
{
    json camera = Camera(kMac, "Resetting", "192.0.2.101");
    camera["commands"] = {{"0xAA", {{"body", HexWords({0, 0, 3000, 0})}}}};
    FindCamera(camera);

    for (int noWait : {0, 1}) {
        _QVFFinderResult result = {};
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(QVFResetCamera(finder, 0, &result, noWait), 0);
        double took = SecondsSince(start);
        EXPECT_EQ(result.waitTime, 3000u);
        if (noWait) {
            EXPECT_LT(took, 1.0);
        } else {
            EXPECT_GE(took, 3.0);
            EXPECT_LT(took, 4.5);
        }
    }
    // A null result record still waits.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QVFResetCamera(finder, 0, nullptr, 0), 0);
    EXPECT_GE(SecondsSince(start), 3.0);
}

TEST_F(Exchange, SupportedCommandsAreAskedOnceAndCached)
{
    json camera = Camera(kMac, "Lister", "192.0.2.101");
    camera["supported"] = {0xA1, 0xA6, 0xC9, 0xD1};
    FindCamera(camera);

    unsigned short codes[8] = {};
    int count = 1;
    EXPECT_EQ(QVFGetLANDAPOptionCmd(finder, 0, codes, &count), -4);
    EXPECT_EQ(count, 2);
    count = 8;
    EXPECT_EQ(QVFGetLANDAPOptionCmd(finder, 0, codes, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(codes[0], 0xA6);
    EXPECT_EQ(codes[1], 0xC9);
    EXPECT_EQ(DirectedRequests(0xA5).size(), 1u);

    EXPECT_EQ(QVFGetLANDAPOptionCmd(finder, 0, nullptr, &count), -3);
    EXPECT_EQ(QVFGetLANDAPOptionCmd(finder, 1, codes, &count), -1);
}

TEST_F(Exchange, CameraInfoIsRefreshedThenWrapped)
{
    json camera = Camera(kMac, "Cam 1", "192.0.2.20");
    camera["flags1"] = 0x02;
    camera["flags2"] = 0x10;
    camera["webPort"] = 8080;
    FindCamera(camera);

    uint8_t record[QVF_CAMINFO_SIZE];
    std::memset(record, 0xCC, sizeof record);
    uint32_t size = 375;
    EXPECT_EQ(QVFGetCameraInfoL(finder, 0, reinterpret_cast<_QVFCamSettings*>(record), &size), -4);
    EXPECT_EQ(size, 376u);
    EXPECT_EQ(record[0], 0xCC);
    EXPECT_EQ(DirectedRequests(0xA1).size(), 0u);

    EXPECT_EQ(QVFGetCameraInfo(finder, 0, reinterpret_cast<_QVFCamSettings*>(record), &size), 0);
    EXPECT_EQ(size, 376u);
    EXPECT_EQ(DirectedRequests(0xA1).size(), 1u);
    const std::vector<uint8_t> head = {0x01, 0x00, 0x00, 0x00, 0x70, 0x01, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(record, record + 8), head);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 12), "192.0.2.20");
    EXPECT_EQ(record[23], 0xCC);  // after the terminator: the caller's bytes
    EXPECT_EQ(record[92], 0x10);
    EXPECT_EQ(record[93], 0x02);
    EXPECT_EQ(record[160] | (record[161] << 8), 8080);
    EXPECT_EQ(std::memcmp(record + 164, kMacBytes, 6), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 298), "ABC");

    MAC_ADDR mac;
    EXPECT_EQ(QVFGetCameraMAC(finder, 0, &mac), 0);
    EXPECT_EQ(std::memcmp(mac.addr, kMacBytes, 6), 0);
    EXPECT_EQ(QVFFindCameraIdxByMAC(finder, &mac), 0);
    EXPECT_EQ(QVFGetCameraMAC(finder, 1, &mac), -1);
    EXPECT_EQ(QVFGetCameraInfo(finder, 1, reinterpret_cast<_QVFCamSettings*>(record), &size), -1);

    // A search with a flag changes nothing.
    EXPECT_EQ(QVFFinderSearch(finder, 1), -1);
    EXPECT_EQ(QVFGetCameraNum(finder), 1);
}

TEST_F(Exchange, CredentialsTravelAsBase64AndAreNeverPrinted)
{
    json camera = Camera(kMac, "Guarded", "192.0.2.101");
    camera["commands"] = {{"0xC0", {{"body", HexWords({0, 0, 0, 0})}}}};
    camera["supported"] = {0xA6};
    FindCamera(camera);

    const char* user = "operator";
    const char* password = "Tr0ub4dor&3";
    OutputCapture output;
    EXPECT_EQ(QVFSetFinderCamAuth(finder, 0, user, password), 0);
    EXPECT_EQ(QVFSetFinderCamAuth(finder, 1, user, password), -1);
    EXPECT_EQ(QVFCommitSettings(finder, 0, nullptr, 1), 0);
    unsigned short codes[4];
    int count = 4;
    EXPECT_EQ(QVFGetLANDAPOptionCmd(finder, 0, codes, &count), 0);
    std::string printed = output.Finish();

    // "operator" and "Tr0ub4dor&3" in Base64.
    const std::string encodedUser = "b3BlcmF0b3I=";
    const std::string encodedPassword = "VHIwdWI0ZG9yJjM=";
    for (const std::string& secret : {std::string(user), std::string(password), encodedUser,
                                      encodedPassword})
        EXPECT_EQ(printed.find(secret), std::string::npos) << secret << " in:\n" << printed;
    EXPECT_EQ(CountLines(printed, "Authentication information does not exist!"), 0);

    std::vector<LoggedDatagram> commit = DirectedRequests(0xC0);
    ASSERT_EQ(commit.size(), 1u);
    ASSERT_EQ(commit[0].bytes.size(), 150u);
    const std::vector<uint8_t> body = commit[0].header().body();
    const std::string field(body.begin(), body.end());
    std::string userSlot = encodedUser, passwordSlot = encodedPassword;
    userSlot.resize(64, '\0');
    passwordSlot.resize(64, '\0');
    EXPECT_EQ(field, userSlot + passwordSlot);
}

TEST_F(Exchange, MissingCredentialsWarnButTheRequestIsSent)
{
    json camera = Camera(kMac, "Open", "192.0.2.101");
    camera["commands"] = {{"0xC0", {{"body", HexWords({0, 0, 0, 0})}}}};
    FindCamera(camera);
    OutputCapture output;
    EXPECT_EQ(QVFCommitSettings(finder, 0, nullptr, 1), 0);
    std::string printed = output.Finish();
    EXPECT_EQ(CountLines(printed, "Authentication information does not exist!"), 1) << printed;
    std::vector<LoggedDatagram> commit = DirectedRequests(0xC0);
    ASSERT_EQ(commit.size(), 1u);
    EXPECT_EQ(commit[0].header().body(), std::vector<uint8_t>(128, 0));
}

}  // namespace
