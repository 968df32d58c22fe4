// The wireless site survey, whose answer may span several datagrams, and
// the association status.
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "QVFLANFinderLib.h"
#include "ScriptedPeer.h"
#include "WireTest.h"

namespace {

constexpr uint16_t kMoreFollows = 0xFFFF;

// One survey datagram: `stations` stations named prefix-0, prefix-1, ...
// It answers the request it follows unless told otherwise.
struct SurveyDatagram {
    std::string prefix;
    int stations;
    uint16_t marker;
    bool fromAnotherCamera = false;
    int sequenceDelta = 0;   // added to the request's sequence number
    uint16_t errorCode = 0;
};
using SurveyAnswer = std::vector<SurveyDatagram>;

std::vector<uint8_t> Encode(const SurveyDatagram& d, uint16_t sequence, const uint8_t mac[6])
{
    const uint8_t otherMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x99};
    uint16_t bodyLength = uint16_t(36 * d.stations + 4);
    std::vector<uint8_t> bytes = ReplyHeader(uint16_t(sequence + d.sequenceDelta), 0xAE,
                                             d.fromAnotherCamera ? otherMac : mac, d.errorCode,
                                             bodyLength);
    for (int i = 0; i < d.stations; ++i) {
        uint8_t station[36] = {};
        std::string ssid = d.prefix + "-" + std::to_string(i);
        std::memcpy(station, ssid.data(), ssid.size());
        station[33] = uint8_t(200 + i);  // stationValue
        station[34] = 0x21;              // stationOptions 0x4321
        station[35] = 0x43;
        bytes.insert(bytes.end(), station, station + 36);
    }
    bytes.insert(bytes.end(), {0xEE, 0xEE, uint8_t(d.marker), uint8_t(d.marker >> 8)});
    return bytes;
}

bool IsSurveyRequestFor(const PeerDatagram& d, const uint8_t mac[6])
{
    return d.header().hasHeader() && d.header().command() == 0xAE && d.header().isFor(mac);
}

// A camera played on a host of its own: it answers each survey request
// addressed to `mac` with the next of its answers, and is silent once they
// are used up.
class SurveyPeer {
public:
    SurveyPeer(const VirtualLan& lan, const uint8_t mac[6], std::vector<SurveyAnswer> answers)
        : mac(mac), peer(lan.namespaceOf("c2"), 62976, Script(mac, std::move(answers)))
    {
    }
    int Requests() const { return int(SurveyRequests().size()); }
    std::vector<uint8_t> FirstRequest() const
    {
        std::vector<PeerDatagram> requests = SurveyRequests();
        return requests.empty() ? std::vector<uint8_t>() : requests.front().bytes;
    }

private:
    static ScriptedPeer::Script Script(const uint8_t mac[6], std::vector<SurveyAnswer> answers)
    {
        return [mac, left = std::deque<SurveyAnswer>(answers.begin(), answers.end())](
                   const PeerDatagram& request) mutable {
            std::vector<PeerReply> replies;
            if (!IsSurveyRequestFor(request, mac) || left.empty())
                return replies;
            for (const SurveyDatagram& d : left.front())
                replies.push_back({Encode(d, request.header().sequence(), mac), {}, nullptr});
            left.pop_front();
            return replies;
        };
    }

    std::vector<PeerDatagram> SurveyRequests() const
    {
        std::vector<PeerDatagram> requests;
        for (const PeerDatagram& d : peer.Heard())
            if (IsSurveyRequestFor(d, mac))
                requests.push_back(d);
        return requests;
    }

    const uint8_t* mac;
    ScriptedPeer peer;
};

// The camera found by the search stays silent to survey requests; a peer
// on host 2 answers them in its name.
class SiteSurvey : public FinderTest {
protected:
    int CameraHosts() const override { return 2; }

    void FindSurveyCamera()
    {
        json camera = Camera(kMac, "Surveyor", "192.0.2.101");
        camera["commands"] = {{"0xAE", {{"silent", true}}}};
        FindCamera(camera);
    }
};

struct ReadCase {
    const char* what;
    int capacity;
    int expected;
    int count;                       // *count afterwards
    std::vector<std::string> names;  // the stations read, in order
};

std::vector<std::string> Names(const std::string& prefix, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back(prefix + "-" + std::to_string(i));
    return names;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SiteSurvey, StationsOfEveryDatagramAreCollectedInArrivalOrder)
{
    FindSurveyCamera();
    const SurveyAnswer twentyFive = {{"first", 20, kMoreFollows}, {"second", 5, 0}};
    const std::vector<SurveyAnswer> answers = {
        {{"one", 3, 0}},
        twentyFive,
        twentyFive,
        {{"cut", 3, kMoreFollows}},
        {{"first", 20, kMoreFollows}, {"foreign", 5, 0, true}},
        {{"a", 3, kMoreFollows}, {"b", 2, kMoreFollows}, {"c", 1, 0}},
        {{"none", 0, 0x1234}},
    };
    auto peer = std::make_unique<SurveyPeer>(*lan, kMacBytes, answers);
    const ReadCase cases[] = {
        {"three stations in one datagram", 10, 0, 3, Names("one", 3)},
        {"twenty-five stations do not fit ten", 10, -4, 25, {}},
        {"read again with room for them", 25, 0, 25, Concat(Names("first", 20), Names("second", 5))},
        {"more announced, then silence", 30, -1, 30, {}},
        {"a datagram from another camera", 30, -1, 30, {}},
        // Short datagrams sent back to back arrive in one receive.
        {"three short datagrams at once", 30, 0, 6,
         Concat(Concat(Names("a", 3), Names("b", 2)), Names("c", 1))},
        {"no station in the last datagram", 30, 0, 0, {}},
    };

    int requests = 0;
    for (const ReadCase& c : cases) {
        std::vector<_QVFWirelessSiteSurInfo> list(c.capacity + 1);
        std::memset(list.data(), 0xCC, list.size() * sizeof list[0]);
        int count = c.capacity;
        EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, list.data(), &count), c.expected) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(peer->Requests(), ++requests) << c.what;  // every read asks anew
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_STREQ(list[i].ssid, c.names[i].c_str()) << c.what << ", station " << i;
        if (c.names.empty()) {
            EXPECT_EQ(uint8_t(list[0].ssid[0]), 0xCC) << c.what;  // nothing was written
        }
        EXPECT_EQ(uint8_t(list[c.names.size()].ssid[0]), 0xCC) << c.what;
    }

    // The request that asked, and the conversion of one station.
    const std::vector<uint8_t> request = peer->FirstRequest();
    ASSERT_EQ(request.size(), 150u);
    const LandapView header(request);
    EXPECT_EQ(header.errorCode(), 0x7777);
    EXPECT_EQ(header.bodyLength(), 128);
    EXPECT_EQ(header.body(), std::vector<uint8_t>(128, 0));
    peer.reset();

    std::vector<_QVFWirelessSiteSurInfo> list(3);
    int count = 3;
    SurveyPeer again(*lan, kMacBytes, {{{"one", 3, 0}}});
    ASSERT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, list.data(), &count), 0);
    EXPECT_EQ(list[2].stationValue, 202);
    EXPECT_EQ(list[2].stationOption0, 1);
    EXPECT_EQ(list[2].stationOption1, 2);
    EXPECT_EQ(list[2].stationOption2, 3);
    EXPECT_EQ(list[2].stationOption3, 4);
}

// A datagram that is no answer to this request, arriving just before the
// camera's real answer, fails the read: none of its stations, nor the real
// answer's, reaches the caller.
TEST_F(SiteSurvey, DatagramThatIsNoAnswerBeforeTheRealOneFailsTheRead)
{
    FindSurveyCamera();
    struct Case {
        const char* what;
        SurveyDatagram impostor;
    };
    const Case cases[] = {
        {"the previous request's sequence number", {"stale", 3, kMoreFollows, false, -1, 0}},
        {"an error code", {"refused", 3, kMoreFollows, false, 0, 1}},
        {"another camera's hardware address", {"foreign", 3, kMoreFollows, true, 0, 0}},
    };
    std::vector<SurveyAnswer> answers;
    for (const Case& c : cases)
        answers.push_back({c.impostor, {"real", 3, 0}});
    SurveyPeer peer(*lan, kMacBytes, answers);

    int requests = 0;
    for (const Case& c : cases) {
        std::vector<_QVFWirelessSiteSurInfo> list(10);
        std::memset(list.data(), 0xCC, list.size() * sizeof list[0]);
        int count = 10;
        EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, list.data(), &count), -1) << c.what;
        EXPECT_EQ(count, 10) << c.what;
        EXPECT_EQ(uint8_t(list[0].ssid[0]), 0xCC) << c.what << ": a station was written";
        EXPECT_EQ(peer.Requests(), ++requests) << c.what;
    }
}

TEST_F(SiteSurvey, NoRoomForAStationSendsNothing)
{
    FindSurveyCamera();
    _QVFWirelessSiteSurInfo station;
    int count = 0;
    EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, &station, &count), -1);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, &station, &count), -1);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, nullptr, &count), -3);
    EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, &station, nullptr), -3);
    EXPECT_EQ(DirectedRequests(0xAE).size(), 0u);
}

TEST_F(SiteSurvey, UnansweredReadSendsTheRequestSixTimes)
{
    FindSurveyCamera();
    std::vector<_QVFWirelessSiteSurInfo> list(4);
    int count = 4;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, list.data(), &count), -1);
    double took = SecondsSince(start);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(DirectedRequests(0xAE).size(), 6u);
    EXPECT_GE(took, 12.0);
    EXPECT_LE(took, 31.0);
}

class SurveyStartAndAssociation : public FinderTest {};

TEST_F(SurveyStartAndAssociation, StartReportsTheCamerasWordsAndStatusIsReadBare)
{
    std::vector<uint8_t> status(44, 0);
    status[0] = 5;               // assocWord0
    status[4] = 6;               // assocWord1
    std::memcpy(status.data() + 8, "attic", 5);
    json camera = Camera(kMac, "Surveyor", "192.0.2.101");
    camera["commands"] = {
        {"0xB1", {{"body", HexWords({0, 7, 1500, 0})}, {"errorCode", 0}}},
        {"0xB2", {{"body", Hex(status)}, {"errorCode", 0}}},
    };
    FindCamera(camera);
    // A user name but no password: only the status read warns.
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", nullptr), 0);

    _QVFFinderResult result = {};
    OutputCapture startOutput;
    EXPECT_EQ(QVFInitWirelessSiteSurvey(finder, 0, &result, 1), 0);
    std::string printed = startOutput.Finish();
    EXPECT_EQ(result.failureCode, 0);
    EXPECT_EQ(result.resultValue, 7);
    EXPECT_EQ(result.waitTime, 1500u);
    EXPECT_EQ(CountLines(printed, "Authentication information does not exist!"), 0) << printed;
    std::vector<LoggedDatagram> start = DirectedRequests(0xB1);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].bytes.size(), 150u);

    _QVFWirelessAssociatedStatus read;
    std::memset(&read, 0xCC, sizeof read);
    uint32_t size = 43;
    EXPECT_EQ(QVFGetWirelessAssociatedStatus(finder, 0, &read, &size), -4);
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(DirectedRequests(0xB2).size(), 0u);
    size = 50;
    OutputCapture statusOutput;
    EXPECT_EQ(QVFGetWirelessAssociatedStatus(finder, 0, &read, &size), 0);
    printed = statusOutput.Finish();
    EXPECT_EQ(size, 50u);
    EXPECT_EQ(read.assocWord0, 5);
    EXPECT_EQ(read.assocWord1, 6);
    EXPECT_STREQ(read.ssid, "attic");
    EXPECT_EQ(uint8_t(read.ssid[6]), 0xCC);
    EXPECT_EQ(CountLines(printed, "Authentication information does not exist!"), 1) << printed;
    EXPECT_EQ(QVFGetWirelessAssociatedStatus(finder, 0, &read, nullptr), -1);
    EXPECT_EQ(QVFGetWirelessAssociatedStatus(finder, 1, &read, &size), -1);
    EXPECT_EQ(QVFInitWirelessSiteSurvey(finder, 1, &result, 1), -1);
}

}  // namespace
