// The library on a LAN that loses, duplicates and reorders datagrams, with
// a camera that falls silent in the middle of a command and one that
// answers with a stale sequence number. Two cameras, faults on the link of
// the first only. Whatever the network does, no answer is taken from the
// wrong camera, no request goes to the wrong one, and every call ends
// within its bound; the share of calls that succeed is reported.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "Figures.h"
#include "LinkFaults.h"
#include "WireTest.h"

namespace {

// The bounds of one call against a camera that does not answer.
constexpr double kCommandBound = 36;    // eight attempts
constexpr double kRefreshBound = 28;    // the device information refresh
constexpr double kSupportedBound = 24;  // the supported command query
constexpr double kSearchBound = 4.5;    // three seconds of silence after the last reply
// Scheduling slack on a loaded machine.
constexpr double kSlack = 1.0;
// Searches a round makes at most until one lists both cameras: the search
// itself never retries, and with 30% loss each lists the camera behind it
// about half the time.
constexpr int kSearchesPerRound = 8;
// The survey's 45 stations come 20, 20 and 5 to a datagram.
constexpr int kStationsPerDatagram = 20;
constexpr int kSurveyStations = 45;

struct TestCamera {
    const char* mac;
    uint8_t macBytes[6];
    const char* name;
    const char* clock;
    int resultValue;
    const char* password;
};

const TestCamera kCameras[2] = {
    {"00:11:22:33:77:01", {0x00, 0x11, 0x22, 0x33, 0x77, 0x01}, "Alpha", "20260102030405", 101,
     "alpha-Secret-7"},
    {"00:11:22:33:77:02", {0x00, 0x11, 0x22, 0x33, 0x77, 0x02}, "Bravo", "20270102030405", 202,
     "bravo-Secret-9"},
};

// Stations "st-0", "st-1", ... for the site survey.
json Stations(int count)
{
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"ssid", "st-" + std::to_string(i)}, {"stationValue", i}});
    return list;
}

// Rounds of the loss scenarios: a few in the suite, more for the report
// (QVF_FAULT_ROUNDS).
int LossRounds()
{
    const char* rounds = std::getenv("QVF_FAULT_ROUNDS");
    return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 2;
}

class NetworkFaults : public WireTest {
protected:
    int CameraHosts() const override { return 2; }

    void SetUp() override
    {
        WireTest::SetUp();
        for (int host = 1; host <= 2; ++host) {
            const TestCamera& c = kCameras[host - 1];
            json camera = Camera(c.mac, c.name, "192.0.2.10" + std::to_string(host));
            camera["clock"] = c.clock;
            camera["resultValue"] = c.resultValue;
            camera["user"] = "admin";
            camera["password"] = c.password;
            camera["supported"] = {0xA1, 0xA5, 0xA6, 0xAC};
            camera["stations"] = Stations(45);  // three datagrams
            camera["faults"] = CameraFaults(host);
            StartCameras({camera}, host);
        }
        finder = QVFCreateFinder();
        ASSERT_TRUE(SearchFindsBoth());
        // The clock each camera reports, to tell whose answer a read was.
        for (int host = 1; host <= 2; ++host)
            if (CameraFaults(host).empty())
                clockTime[host - 1] = ReadClock(host);
        faults = std::make_unique<LinkFaults>(*lan, 1);
    }

    void TearDown() override
    {
        QVFDestroyFinder(finder);
        faults.reset();
        WireTest::TearDown();
    }

    // Faults camsim plays on a host's camera.
    virtual json CameraFaults(int) const { return json::object(); }

    bool SearchFindsBoth()
    {
        if (QVFFinderSearch(finder, 0) != 0 || QVFGetCameraNum(finder) != 2)
            return false;
        for (int host = 1; host <= 2; ++host)
            if (QVFSetFinderCamAuth(finder, Index(host), "admin", kCameras[host - 1].password) != 0)
                return false;
        return true;
    }

    int Index(int host)
    {
        MAC_ADDR mac;
        std::memcpy(mac.addr, kCameras[host - 1].macBytes, 6);
        return QVFFindCameraIdxByMAC(finder, &mac);
    }

    uint32_t ReadClock(int host)
    {
        _QVFDatetime clock = {};
        uint32_t size = sizeof clock;
        EXPECT_EQ(QVFGetCameraDatetime(finder, Index(host), &clock.header, &size), 0);
        return clock.clockTime;
    }

    // One round: a search, repeated until it lists both cameras, then every
    // kind of directed call to each camera.
    void Round(Figures& figures)
    {
        bool both = false;
        for (int attempt = 0; attempt < kSearchesPerRound && !both; ++attempt) {
            auto start = std::chrono::steady_clock::now();
            both = SearchFindsBoth();
            figures.Call("search lists both cameras", kSearchBound, both, SecondsSince(start));
        }
        if (!both)
            return;
        ++roundsWithCalls;
        for (int host = 1; host <= 2; ++host)
            Calls(figures, host);
    }

    void Calls(Figures& figures, int host)
    {
        const TestCamera& c = kCameras[host - 1];
        const int index = Index(host);
        const std::string suffix = host == 1 ? "" : " (camera without faults)";
        issued[host - 1] += host == 1 ? 5 : 4;
        // The reply is shorter than the query gathers, so each one waits out
        // its idle limit: asked of the camera with faults only.
        if (host == 1)
            figures.Time("supported commands", kSupportedBound, [&](bool&) {
                unsigned short codes[8];
                int count = 8;
                return QVFGetLANDAPOptionCmd(finder, index, codes, &count) == 0;
            });
        figures.Time("commit (action)" + suffix, kCommandBound, [&](bool& wrong) {
            _QVFFinderResult result = {};
            bool ok = QVFCommitSettings(finder, index, &result, 1) == 0;
            wrong = ok && result.resultValue != c.resultValue;
            return ok;
        });
        figures.Time("date and time (read)" + suffix, kCommandBound, [&](bool& wrong) {
            _QVFDatetime clock = {};
            uint32_t size = sizeof clock;
            bool ok = QVFGetCameraDatetime(finder, index, &clock.header, &size) == 0;
            wrong = ok && clock.clockTime != clockTime[host - 1];
            return ok;
        });
        figures.Time("camera information (refresh)" + suffix, kRefreshBound, [&](bool& wrong) {
            _QVFCamInfo info = {};
            uint32_t size = sizeof info;
            bool ok = QVFGetCameraInfo(finder, index, &info.header, &size) == 0;
            wrong = ok && std::strcmp(info.cameraName, c.name) != 0;
            return ok;
        });
        figures.Time("credential check" + suffix, kCommandBound,
                     [&](bool&) { return QVFFinderVerifyAuth(finder, index) == 0; });
    }

    // A survey of the first camera. The protocol numbers neither the
    // datagrams nor the stations, so a lost or late datagram can only be
    // counted here: whether the list is whole and in the camera's order.
    void Survey(Figures& figures)
    {
        std::vector<_QVFWirelessSiteSurInfo> list(64);
        int count = int(list.size());
        bool read = false;
        figures.Time("site survey (three datagrams)", 0, [&](bool&) {
            read = QVFGetWirelessSiteSurInfo(finder, Index(1), list.data(), &count) == 0;
            return read;
        });
        bool whole = count == kSurveyStations;
        for (int i = 0; whole && i < kSurveyStations; ++i)
            whole = list[i].ssid == "st-" + std::to_string(i);
        figures.Call("site survey lists all 45 stations in order", 0, whole, 0);
        if (read)
            ExpectWholeDatagrams(list, count);
    }

    // What a survey that succeeded lists, however the datagrams travelled:
    // only whole datagrams of the camera's, each in its own order and at
    // most once, and last the one marked last, where the read ends. A late
    // datagram can only move or drop whole datagrams.
    void ExpectWholeDatagrams(const std::vector<_QVFWirelessSiteSurInfo>& list, int count)
    {
        std::vector<bool> seen(3, false);
        int i = 0, datagram = -1;
        while (i < count) {
            const int first = std::atoi(list[i].ssid + 3);
            datagram = first / kStationsPerDatagram;
            ASSERT_EQ(first % kStationsPerDatagram, 0) << "a datagram cut at station " << i;
            ASSERT_LT(datagram, 3) << "station " << i << ": " << list[i].ssid;
            EXPECT_FALSE(seen[size_t(datagram)]) << "datagram " << datagram << " twice";
            seen[size_t(datagram)] = true;
            const int last = std::min(first + kStationsPerDatagram, kSurveyStations);
            for (int n = first; n < last; ++n, ++i) {
                ASSERT_LT(i, count) << "datagram " << datagram << " cut short";
                EXPECT_EQ(list[i].ssid, "st-" + std::to_string(n)) << "station " << i;
                EXPECT_EQ(list[i].stationValue, n) << "station " << i;
            }
        }
        EXPECT_EQ(datagram, 2) << "the read did not end with the datagram marked last";
    }

    // What the retries promise under loss, as shares of what the rounds
    // did: at least half the rounds get past their searches (each search
    // lists both cameras with (1 - loss)^2, and a round tries eight), every
    // call to the camera without faults succeeds, and at least `share` of
    // the calls to the other one do. Each of those calls tries six to eight
    // times, each try getting through with (1 - loss)^2: with 10% loss a
    // call fails at most once in 20000, with 30% once in 60 to 200.
    void ExpectLossFloors(const Figures& figures, double share)
    {
        EXPECT_GE(2 * roundsWithCalls, LossRounds()) << "rounds past their searches";
        int calls = 0, succeeded = 0;
        for (const auto& [kind, f] : figures.Calls()) {
            if (kind.rfind("search", 0) == 0)
                continue;
            if (kind.find("without faults") != std::string::npos) {
                EXPECT_EQ(f.succeeded, roundsWithCalls) << kind;
                EXPECT_EQ(f.calls, roundsWithCalls) << kind;
                continue;
            }
            EXPECT_EQ(f.calls, roundsWithCalls) << kind;
            calls += f.calls;
            succeeded += f.succeeded;
        }
        EXPECT_GE(succeeded, share * calls) << "calls to the camera with faults: " << succeeded
                                            << " of " << calls << " succeeded";
    }

    // Requests the camera without faults received: those with its address
    // must be exactly the ones the test sent it, and none may carry an
    // address of neither camera.
    void CheckRequestsWentToTheirCamera(Figures& figures)
    {
        int toB = 0;
        for (const LoggedDatagram& d : Received(2)) {
            const LandapView header = d.header();
            if (!header.isRequest() || header.isForEveryCamera() || header.isFor(kCameras[0].macBytes))
                continue;
            if (header.isFor(kCameras[1].macBytes))
                ++toB;
            else
                figures.WrongCamera();
        }
        // Setup read the clock once; every call to it is answered at once.
        for (int extra = toB - (issued[1] + 1); extra > 0; --extra)
            figures.WrongCamera();
    }

    void CheckBounds(const Figures& figures)
    {
        EXPECT_EQ(figures.WrongCameraCount(), 0);
        for (const auto& [kind, f] : figures.Calls()) {
            if (f.boundSeconds > 0) {
                EXPECT_LE(f.maxSeconds, f.boundSeconds + kSlack) << kind;
            }
        }
    }

    void ExpectAllSucceeded(const Figures& figures)
    {
        for (const auto& [kind, f] : figures.Calls())
            EXPECT_EQ(f.succeeded, f.calls) << kind;
    }

    QVFFinderHandle finder = nullptr;
    std::unique_ptr<LinkFaults> faults;
    uint32_t clockTime[2] = {};
    int issued[2] = {};
    int roundsWithCalls = 0;
};

TEST_F(NetworkFaults, TenPercentLoss)
{
    Figures figures("10% loss on a camera's link");
    faults->Lose(10);
    for (int round = 0; round < LossRounds(); ++round)
        Round(figures);
    CheckRequestsWentToTheirCamera(figures);
    CheckBounds(figures);
    ExpectLossFloors(figures, 0.9);
}

TEST_F(NetworkFaults, ThirtyPercentLoss)
{
    Figures figures("30% loss on a camera's link");
    faults->Lose(30);
    for (int round = 0; round < LossRounds(); ++round)
        Round(figures);
    CheckRequestsWentToTheirCamera(figures);
    CheckBounds(figures);
    ExpectLossFloors(figures, 0.8);
}

TEST_F(NetworkFaults, DuplicatedDatagrams)
{
    Figures figures("every datagram to and from a camera duplicated");
    faults->Duplicate();
    for (int round = 0; round < 2; ++round) {
        Round(figures);
        Survey(figures);
    }
    CheckRequestsWentToTheirCamera(figures);
    CheckBounds(figures);
    ExpectAllSucceeded(figures);
}

TEST_F(NetworkFaults, ReorderedDatagrams)
{
    Figures figures("half of a camera's datagrams held back 30 ms (reordered)");
    faults->Reorder(50, 30);
    for (int round = 0; round < 2; ++round) {
        Round(figures);
        Survey(figures);
        Survey(figures);
    }
    CheckRequestsWentToTheirCamera(figures);
    CheckBounds(figures);
    // Late datagrams lose nothing: every call succeeds, only the survey's
    // order may suffer (each survey's stations are checked as it comes).
    for (const auto& [kind, f] : figures.Calls()) {
        if (kind != "site survey lists all 45 stations in order") {
            EXPECT_EQ(f.succeeded, f.calls) << kind;
        }
    }
    EXPECT_EQ(roundsWithCalls, 2);
}

TEST_F(NetworkFaults, CameraSilentMidCommandComesBack)
{
    Figures figures("a camera silent for 5 s from the start of each call, then back");
    // Every call starts with the camera silent; it comes back after 5 s.
    auto silentFor5s = [this] {
        faults->Silence();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        faults->Restore();
    };
    const int index = Index(1);
    const TestCamera& c = kCameras[0];
    auto around = [&](const std::string& kind, double bound, auto call) {
        std::thread silence(silentFor5s);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        figures.Time(kind, bound, call);
        silence.join();
    };
    around("supported commands", kSupportedBound, [&](bool&) {
        unsigned short codes[8];
        int count = 8;
        return QVFGetLANDAPOptionCmd(finder, index, codes, &count) == 0;
    });
    around("commit (action)", kCommandBound, [&](bool& wrong) {
        _QVFFinderResult result = {};
        bool ok = QVFCommitSettings(finder, index, &result, 1) == 0;
        wrong = ok && result.resultValue != c.resultValue;
        return ok;
    });
    around("camera information (refresh)", kRefreshBound, [&](bool& wrong) {
        _QVFCamInfo info = {};
        uint32_t size = sizeof info;
        bool ok = QVFGetCameraInfo(finder, index, &info.header, &size) == 0;
        wrong = ok && std::strcmp(info.cameraName, c.name) != 0;
        return ok;
    });
    around("site survey (three datagrams)", 0, [&](bool&) {
        std::vector<_QVFWirelessSiteSurInfo> list(64);
        int count = int(list.size());
        return QVFGetWirelessSiteSurInfo(finder, index, list.data(), &count) == 0 &&
               count == 45;
    });
    CheckBounds(figures);
    ExpectAllSucceeded(figures);
}

class StaleSequence : public NetworkFaults {
protected:
    // The first camera answers every directed request with the number of
    // the request before.
    json CameraFaults(int host) const override
    {
        return host == 1 ? json{{"directed", {{"sequenceDelta", -1}}}} : json::object();
    }
};

TEST_F(StaleSequence, IsNeverTakenForAnAnswer)
{
    Figures figures("a camera answering with a stale sequence number");
    for (int host = 1; host <= 2; ++host)
        Calls(figures, host);
    CheckRequestsWentToTheirCamera(figures);
    CheckBounds(figures);
    for (const auto& [kind, f] : figures.Calls()) {
        bool faulty = kind.find("without faults") == std::string::npos;
        EXPECT_EQ(f.succeeded, faulty ? 0 : f.calls) << kind;
    }
}

}  // namespace
