// What a command reports when the network is not kind: a refresh that
// other cameras' answers cannot end, a camera's wait that cannot hold the
// caller for weeks, credentials the camera could not take whole, a list
// that never came, an adapter that went down or away.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "ChildCall.h"
#include "QVFLANFinderLib.h"
#include "ScriptedPeer.h"
#include "WireTest.h"

namespace {

class CommandResults : public FinderTest {
protected:
    int CameraHosts() const override { return 2; }
};

TEST_F(CommandResults, RefreshCarriesOnPastOtherCamerasAnswers)
{
    // The camera answers 7 s after each request: after the first attempt's
    // listening has run out.
    json camera = Camera(kMac, "Slow", "192.0.2.101");
    camera["faults"] = {{"directed", {{"delayMs", 7000}}}};
    FindCamera(camera);

    // Meanwhile another camera's answers keep coming, every 300 ms, from
    // the first refresh request on.
    ScriptedPeer other(lan->namespaceOf("c2"), 62976, nullptr);
    std::thread flood([&] {
        std::vector<PeerDatagram> heard = other.WaitUntilHeard(1, std::chrono::seconds(10));
        if (heard.empty() || heard[0].bytes.size() != 22 || !heard[0].header().isFor(kMacBytes))
            return;
        const uint8_t otherMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x99};
        std::vector<uint8_t> reply = ReplyHeader(heard[0].header().sequence(), 0xA1, otherMac, 0, 312);
        reply.resize(334, 0);
        for (int n = 0; n < 40; ++n) {
            other.Send(reply, heard[0].from);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });

    _QVFCamInfo info;
    uint32_t size = sizeof info;
    OutputCapture output;
    int result = QVFGetCameraInfo(finder, 0, &info.header, &size);
    std::string printed = output.Finish();
    flood.join();
    EXPECT_EQ(result, 0) << printed;
    EXPECT_STREQ(info.cameraName, "Slow");
    EXPECT_GE(DirectedRequests(0xA1).size(), 2u) << "sent again once the listening ran out";
    EXPECT_EQ(CountLines(printed, "Retry 1 time"), 1) << printed;
}

// Reads what a child process prints until `line` shows or `seconds` pass.
TEST_F(CommandResults, WaitAnnouncedBeyondFiveMinutesIsCutWithALine)
{
    // Any host that saw the request could have answered with this: 46 days.
    json camera = Camera(kMac, "Forged", "192.0.2.101");
    camera["commands"] = {{"0xAA", {{"body", HexWords({0, 0, 4000000000u, 0})}}}};
    FindCamera(camera);

    // The words reach the caller as the camera sent them.
    _QVFFinderResult result = {};
    EXPECT_EQ(QVFResetCamera(finder, 0, &result, 1), 0);
    EXPECT_EQ(result.waitTime, 4000000000u);

    // The wait itself runs in a child, which is ended once it says what it waits.
    ChildCall call([&] { return QVFResetCamera(finder, 0, nullptr, 0); });
    const std::string line = "Camera asked to wait 4000000000 ms; waiting 300000 ms\n";
    EXPECT_NE(call.ReadUntil(line, std::chrono::seconds(15)).find(line), std::string::npos)
        << call.Printed();
    // And it does wait.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(call.Running()) << "the child should still be waiting";
}

TEST_F(CommandResults, NewCredentialsTheCameraCannotTakeWholeAreRefusedUnsent)
{
    json camera = Camera(kMac, "Door", "192.0.2.101");
    camera["password"] = "admin";
    FindCamera(camera);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", "admin"), 0);
    const std::string longest(48, 'p');
    const std::string tooLong(49, 'p');
    _QVFFinderResult result = {};
    EXPECT_EQ(QVFChangeAdminPassword(finder, 0, "admin", tooLong.c_str(), &result, 1), -3);
    EXPECT_EQ(QVFChangeAdminPassword(finder, 0, tooLong.c_str(), "new", &result, 1), -3);
    EXPECT_EQ(QVFChangeAdminPassword(nullptr, 0, "admin", tooLong.c_str(), &result, 1), -3)
        << "like a null pointer, before the handle is looked at";
    EXPECT_TRUE(DirectedRequests(0xA4).empty());

    EXPECT_EQ(QVFChangeAdminPassword(finder, 0, longest.c_str(), longest.c_str(), &result, 1), 0);
    EXPECT_EQ(DirectedRequests(0xA4).size(), 1u);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, longest.c_str(), longest.c_str()), 0);
    EXPECT_EQ(QVFFinderVerifyAuth(finder, 0), 0) << "the camera holds the 48 bytes given";
}

TEST_F(CommandResults, ProviderCountOfAListNeverReadIsMinusOne)
{
    json refusing = Camera("00:11:22:33:44:01", "Refusing", "192.0.2.101");
    refusing["commands"] = {{"0xA6", {{"errorCode", 5}}}};
    json listing = Camera("00:11:22:33:44:02", "Listing", "192.0.2.102");
    listing["ddnsProviders"] = "dyndns;noip";
    json empty = Camera("00:11:22:33:44:03", "Empty", "192.0.2.103");
    FindCameras({refusing, listing, empty});
    for (int camera : {0, 1, 2})
        ASSERT_EQ(QVFSetFinderCamAuth(finder, camera, "admin", ""), 0);
    int count = 99;
    EXPECT_EQ(QVFGetDDNSProvidersCount(finder, 0, &count), -1);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(QVFGetDDNSProvidersCount(finder, 1, &count), 0);
    EXPECT_EQ(count, 2);
    // A camera that answers with no list has none, which is an answer.
    EXPECT_EQ(QVFGetDDNSProvidersCount(finder, 2, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(CommandResults, ACommandThroughAnAdapterThatIsDownOrGoneFailsAtOnceSayingSo)
{
    FindCamera(Camera(kMac, "Door", "192.0.2.101"));
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", ""), 0);
    ASSERT_EQ(lan->exec("f", "ip link set eth0 down").status, 0);

    // One of each kind of exchange: the refresh, an action, the command
    // list, the site survey and a query of the Tilvo service.
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    _QVFCamInfo info;
    uint32_t size = sizeof info;
    unsigned short codes[64];
    int count = 64;
    _QVFWirelessSiteSurInfo stations[4];
    int stationCount = 4;
    int enabled = 0;
    const Case cases[] = {
        {"refresh", [&] { return QVFGetCameraInfo(finder, 0, &info.header, &size); }},
        {"commit", [&] { return QVFCommitSettings(finder, 0, nullptr, 1); }},
        {"command list", [&] { return QVFGetLANDAPOptionCmd(finder, 0, codes, &count); }},
        {"site survey", [&] { return QVFGetWirelessSiteSurInfo(finder, 0, stations, &stationCount); }},
        {"Tilvo query", [&] { return QVFGetTilvoEnabled(finder, 0, &enabled); }},
    };
    for (const Case& c : cases) {
        OutputCapture output;
        auto start = std::chrono::steady_clock::now();
        const int result = c.call();
        const double seconds = SecondsSince(start);
        std::string printed = output.Finish();
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_LT(seconds, 1.0) << c.what << ": not sent again and again";
        EXPECT_EQ(CountLines(printed, "The request to the camera cannot be sent: adapter eth0 is "
                                      "down (Network is unreachable); not sent again"),
                  1)
            << c.what << ": " << printed;
    }
    EXPECT_TRUE(DirectedRequests().empty());

    ASSERT_EQ(lan->exec("f", "ip link del eth0").status, 0);
    OutputCapture output;
    const int result = QVFCommitSettings(finder, 0, nullptr, 1);
    std::string printed = output.Finish();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(CountLines(printed, "The request to the camera cannot be sent: the adapter "
                                  "(interface "),
              1)
        << printed;
    EXPECT_EQ(CountLines(printed, ") is gone (No such device); not sent again"), 1) << printed;
}

}  // namespace
