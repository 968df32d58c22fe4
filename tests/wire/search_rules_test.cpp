// How long a search listens: every new camera restarts its three seconds,
// nothing else does, and a search ends within a minute whatever arrives.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "QVFLANFinderLib.h"
#include "ScriptedPeer.h"
#include "WireTest.h"

namespace {

class SearchRules : public WireTest {
protected:
    // A camera that answers the discovery this long after the request.
    static json AnsweringAfter(int n, unsigned delayMs)
    {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:11:22:33:%02x:%02x", n / 256, n % 256);
        json camera = Camera(mac, "Cam" + std::to_string(n), "192.0.2.101");
        camera["faults"] = {{"discovery", {{"delayMs", delayMs}}}};
        return camera;
    }

    // Runs one search; its result, the cameras listed and the seconds taken.
    struct Search {
        int result;
        int cameras;
        double seconds;
    };
    Search RunSearch()
    {
        QVFFinderHandle finder = QVFCreateFinder();
        OutputCapture quiet;
        auto start = std::chrono::steady_clock::now();
        Search search{QVFFinderSearch(finder, 0), 0, 0};
        search.seconds = SecondsSince(start);
        search.cameras = QVFGetCameraNum(finder);
        QVFDestroyFinder(finder);
        return search;
    }
};

TEST_F(SearchRules, CamerasThatAnswerUnderThreeSecondsApartAreAllListed)
{
    // Gaps of 2.8 s and less: each new camera restarts the wait.
    StartCameras({AnsweringAfter(1, 200), AnsweringAfter(2, 3000), AnsweringAfter(3, 5800),
                  AnsweringAfter(4, 6300)});
    Search search = RunSearch();
    EXPECT_EQ(search.result, 0);
    EXPECT_EQ(search.cameras, 4);
    // Three seconds after the last camera, at the whole second that reaches them.
    EXPECT_GE(search.seconds, 9.0);
    EXPECT_LT(search.seconds, 10.8);
}

TEST_F(SearchRules, TheIdleLimitIsThreeSecondsToATenthOfASecond)
{
    // One camera, then its answer again every 100 ms: a repeat restarts
    // nothing, but each looks at the clock, so the search ends within a
    // tenth of a second of the limit rather than at a whole second of
    // silence, which would hide a limit of 2.5 s.
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x77, 0x01};
    auto replyTo = [&](const PeerDatagram& request) {
        std::vector<uint8_t> reply = ReplyHeader(request.header().sequence(), 0xA1, mac, 0, 312);
        reply.resize(334, 0);
        return reply;
    };
    ScriptedPeer camera(lan->namespaceOf("c1"), 62976, [&](const PeerDatagram& heard) {
        std::vector<PeerReply> replies;
        if (heard.header().isRequest())
            replies.push_back({replyTo(heard), {}, nullptr});
        return replies;
    });
    std::atomic<bool> done{false};
    std::thread repeats([&] {
        std::vector<PeerDatagram> heard = camera.WaitUntilHeard(1, std::chrono::seconds(5));
        while (!heard.empty() && !done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            camera.Send(replyTo(heard[0]), heard[0].from);
        }
    });
    Search search = RunSearch();
    done = true;
    repeats.join();
    EXPECT_EQ(search.cameras, 1);
    EXPECT_GE(search.seconds, 3.0);
    EXPECT_LT(search.seconds, 3.35);
}

TEST_F(SearchRules, OnlyMalformedAnswersStillAnswerTheSearchButKeepNothingOpen)
{
    json badMagic = AnsweringAfter(1, 0);
    badMagic["faults"] = {{"magic", 0xFDFD}};
    json longBody = AnsweringAfter(2, 0);
    longBody["faults"] = {{"bodyLength", 400}, {"answerTwice", true}};
    StartCameras({badMagic, longBody});
    Search search = RunSearch();
    EXPECT_EQ(search.result, 0) << "any datagram from another host answers the search";
    EXPECT_EQ(search.cameras, 0);
    EXPECT_LT(search.seconds, 3.8) << "none of them restarted the wait";
}

TEST_F(SearchRules, NewCamerasWithoutEndHoldASearchForAMinuteAtMost)
{
    // A new camera every two seconds for 80 s: each restarts the wait, so
    // only the longest a search may last ends it.
    std::vector<json> cameras;
    for (int n = 0; n < 40; ++n)
        cameras.push_back(AnsweringAfter(n, 2000u * unsigned(n)));
    StartCameras(cameras);
    Search search = RunSearch();
    EXPECT_EQ(search.result, 0);
    EXPECT_GE(search.seconds, 59.9);
    EXPECT_LT(search.seconds, 61.5);
    // Those that answered within the minute: at 0, 2, ..., 60 s.
    EXPECT_GE(search.cameras, 29);
    EXPECT_LE(search.cameras, 31);
}

}  // namespace
