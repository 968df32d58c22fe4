// The discovery search against emulated cameras on a virtual LAN.
#include <arpa/inet.h>

#include <cstring>

#include "LANDAPMgr.h"
#include "QVFLANFinderLib.h"
#include "WireTest.h"

namespace {

// Searches for simulated cameras whose replies can be delayed, cut or falsified through JSON
// faults, and checks the request sent, the registry built from the replies and the lines printed
// about bad ones. Simulators are started before the search, since a camera has to hear the
// broadcast to answer it. Some tests drive CLANDAPMgr, whose Refresh gives 1 after an answer and 0
// after silence; others use the exported search, which gives 0 and -1. NameOf follows the object
// pointer unchecked, so its callers first assert the camera count.
std::string NameOf(CLANDAPMgr& manager, int index)
{
    return manager.GetLANDAPObj(index)->DeviceInfo().cameraName;
}

class Discovery : public WireTest {};

TEST_F(Discovery, RequestIsTheTwentyTwoByteBroadcastWithTheCounter)
{
    StartCameras({Camera("00:11:22:33:44:01", "One", "192.0.2.101")});
    CLANDAPMgr manager;
    // This reads the number without using it up: the search below sends this same value, and
    // afterwards the next one is due. The cast in that check lets 65535 be followed by 0.
    uint16_t sequence = manager.NextSequence();
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    EXPECT_EQ(manager.NextSequence(), uint16_t(sequence + 1));

    std::vector<LoggedDatagram> got = Received();
    ASSERT_EQ(got.size(), 1u);
    // The sequence number travels low byte first, so 0x1234 would appear as 34 12. The six FF
    // bytes stand where a directed request names one camera's hardware address.
    std::vector<uint8_t> expected = {0xFD, 0xFD, uint8_t(sequence), uint8_t(sequence >> 8),
                                     0xA1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(Hex(got[0].bytes), Hex(expected));
    EXPECT_EQ(got[0].peerIp, VirtualLan::finderAddress());
    EXPECT_EQ(got[0].localPort, 62976);
    EXPECT_NE(got[0].peerPort, 0);
}

TEST_F(Discovery, RegistryHoldsGoodRepliesInAnswerOrderAndReportsTheRest)
{
    // The good cameras answer in the order 3, 1, 2; every other camera's
    // reply is broken in one way.
    std::vector<json> cameras = {
        Camera("00:11:22:33:44:01", "First", "192.0.2.101"),
        Camera("00:11:22:33:44:02", "Second", "192.0.2.102"),
        Camera("00:11:22:33:44:03", "Third", "192.0.2.103"),
    };
    // The third camera answers without delay, so the order of answers differs from both the
    // configured order and the order of hardware addresses. A registry sorted by either would
    // fail.
    cameras[0]["faults"] = {{"delayMs", 300}};
    cameras[1]["faults"] = {{"delayMs", 600}};
    struct Broken {
        json faults;
    };
    // The header takes 22 bytes, so a cut to 10 leaves not even that, and a cut to 30 leaves 8
    // bytes of body. 0xFDFD is the magic of a request, which makes it wrong in a reply.
    const Broken broken[] = {
        {{{"cutTo", 10}}},                    // unknown
        {{{"cutTo", 30}, {"bodyLength", 312}}},  // immature: 8 of 312
        {{{"bodyLength", 400}}},              // immature: 312 of 400
        {{{"magic", 0xFDFD}}},                // bad, error code 0
        {{{"command", 0xA2}}},
        {{{"protoVersion", 2}}},
        {{{"sequenceDelta", -1}}},            // the previous search's number
        {{{"errorCode", 5}}},                 // bad, error code 5
    };
    // The broken cameras get addresses ending in 10 to 17, apart from the good 01 to 03. One
    // accepted by mistake would then raise the count and not pass as a duplicate.
    int n = 0x10;
    for (const Broken& b : broken) {
        char mac[18];
        snprintf(mac, sizeof mac, "00:11:22:33:44:%02x", n++);
        json camera = Camera(mac, "Broken", "192.0.2.150");
        camera["faults"] = b.faults;
        cameras.push_back(camera);
    }
    StartCameras(cameras);

    CLANDAPMgr manager;
    OutputCapture output;
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    std::string printed = output.Finish();

    ASSERT_EQ(manager.GetCameraNum(), 3);
    EXPECT_EQ(NameOf(manager, 0), "Third");
    EXPECT_EQ(NameOf(manager, 1), "First");
    EXPECT_EQ(NameOf(manager, 2), "Second");

    // The cameras share host 1, so the printed address is the same for each of them and the lines
    // are told apart by their reason and count.
    const std::string from = "from addr: " + VirtualLan::cameraAddress(1);
    EXPECT_EQ(CountLines(printed, "Unknown packet received " + from), 1) << printed;
    EXPECT_EQ(CountLines(printed, "Immature packet received " + from +
                                      ", expect body: 312, only: 8"),
              1)
        << printed;
    EXPECT_EQ(CountLines(printed, "Immature packet received " + from +
                                      ", expect body: 400, only: 312"),
              1)
        << printed;
    // Four faults leave the error code at 0: the magic, the command, the protocol version and the
    // sequence number.
    EXPECT_EQ(CountLines(printed, "Bad packet received " + from + ", Error code: 0"), 4) << printed;
    EXPECT_EQ(CountLines(printed, "Bad packet received " + from + ", Error code: 5"), 1) << printed;
}

TEST_F(Discovery, CameraThatAnswersTwiceIsListedOnce)
{
    json twice = Camera("00:11:22:33:44:01", "Twice", "192.0.2.101");
    twice["faults"] = {{"answerTwice", true}};
    StartCameras({twice, Camera("00:11:22:33:44:02", "Once", "192.0.2.102")});
    CLANDAPMgr manager;
    OutputCapture output;
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    std::string printed = output.Finish();
    EXPECT_EQ(manager.GetCameraNum(), 2);
    // The repeated reply is dropped without a word, unlike the broken replies, which are each
    // reported.
    EXPECT_EQ(CountLines(printed, "packet received"), 0) << printed;
}

class DiscoveryTwoHosts : public WireTest {
protected:
    int CameraHosts() const override { return 2; }
};

TEST_F(DiscoveryTwoHosts, FirstReplyOfAHardwareAddressStands)
{
    StartCameras({Camera("00:11:22:33:44:01", "Early", "192.0.2.101")}, 1);
    json late = Camera("00:11:22:33:44:01", "Late", "192.0.2.102");
    // The delay makes sure that "Early" is registered first. The later reply has the same hardware
    // address but another name and IP, so an overwrite would show in both checks.
    late["faults"] = {{"delayMs", 300}};
    StartCameras({late}, 2);

    CLANDAPMgr manager;
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    ASSERT_EQ(manager.GetCameraNum(), 1);
    EXPECT_EQ(NameOf(manager, 0), "Early");
    // CameraIP is in network byte order, as inet_addr returns it.
    EXPECT_EQ(manager.GetLANDAPObj(0)->CameraIP(), inet_addr("192.0.2.101"));
}

TEST_F(Discovery, ShortBodyCountsAsAnAnswerButAddsNoCamera)
{
    json camera = Camera("00:11:22:33:44:01", "Short", "192.0.2.101");
    // A good reply carries 312 bytes of body. With 300 the search still counts as answered and
    // returns 0, where silence would give -1, but no camera is listed.
    camera["faults"] = {{"bodySize", 300}};
    StartCameras({camera});
    QVFFinderHandle finder = QVFCreateFinder();
    EXPECT_EQ(QVFFinderSearch(finder, 0), 0);
    EXPECT_EQ(QVFGetCameraNum(finder), 0);
    QVFDestroyFinder(finder);
}

TEST_F(Discovery, SilenceEndsTheSearchAfterThreeSecondsWithAnEmptyRegistry)
{
    json camera = Camera("00:11:22:33:44:01", "Mute", "192.0.2.101");
    camera["faults"] = {{"silent", true}};
    StartCameras({camera});
    QVFFinderHandle finder = QVFCreateFinder();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QVFFinderSearch(finder, 0), -1);
    double took = SecondsSince(start);
    // The bound sits slightly under three seconds to leave room for timer tolerance.
    EXPECT_GE(took, 2.9);
    EXPECT_LT(took, 4.5);
    EXPECT_EQ(QVFGetCameraNum(finder), 0);
    QVFDestroyFinder(finder);
}

TEST_F(Discovery, LookupsByIndexAndHardwareAddress)
{
    StartCameras({Camera("00:11:22:33:44:01", "A", "192.0.2.101"),
                  Camera("00:11:22:33:44:02", "B", "192.0.2.102"),
                  Camera("00:11:22:33:44:03", "C", "192.0.2.103")});
    CLANDAPMgr manager;
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    ASSERT_EQ(manager.GetCameraNum(), 3);
    // Both indexes lie just outside the valid range of 0 to 2.
    EXPECT_EQ(manager.GetCameraObj(-1), nullptr);
    EXPECT_EQ(manager.GetCameraObj(3), nullptr);

    // The cameras answer without set delays, so their order is not known. The loop therefore goes
    // from index to address and back and assumes no names.
    for (int i = 0; i < 3; ++i) {
        MAC_ADDR mac;
        ASSERT_EQ(manager.GetCameraMAC(i, &mac), 1);
        EXPECT_EQ(manager.FindCamIdxByMAC(&mac), i);
        EXPECT_EQ(manager.FindCamByMAC(&mac), manager.GetCameraObj(i));
    }
    MAC_ADDR unknown = {{0x00, 0x11, 0x22, 0x33, 0x44, 0x99}};
    EXPECT_EQ(manager.FindCamIdxByMAC(&unknown), -1);

    // A new search empties the registry first.
    lan->stopCamsim(1);
    EXPECT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 0);
    EXPECT_EQ(manager.GetCameraNum(), 0);
}

TEST_F(Discovery, ThousandCamerasAnsweringAtOnceAreAllListed)
{
    // A thousand replies of 334 bytes (22 of header, 312 of body) make about 334 kB in one burst.
    // A receiver that drains its socket too slowly, or has too small a buffer, would lose some and
    // list fewer.
    StartConfig({{"generate", {{"count", 1000}, {"macBase", "02:00:00:00:10:00"},
                               {"ipBase", "198.51.100.1"}}}});
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    EXPECT_EQ(QVFGetCameraNum(finder), 1000);
    QVFDestroyFinder(finder);
}

}  // namespace
