// A search whose receive buffer is too small for the burst of answers: it
// counts the answers the kernel dropped, says so, and the adapter searches
// ask again, each time with a request of their own, until a request loses
// nothing or three more were sent.
#include <unistd.h>

#include <chrono>
#include <numeric>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LANDAPMgr.h"
#include "QVFLANFinderLib.h"
#include "WireTest.h"

namespace {

// As small as the kernel lets a receive buffer be: two answers or so.
constexpr int kSmallBuffer = 2048;
constexpr int kCameras = 300;

// The counts of the "Search lost N answers: ..." lines that end so.
std::vector<unsigned long long> LostCounts(const std::string& printed, const std::string& ending)
{
    std::vector<unsigned long long> counts;
    std::regex line("Search lost ([0-9]+) answers: the receive buffers were full; " + ending);
    for (std::sregex_iterator it(printed.begin(), printed.end(), line), end; it != end; ++it)
        counts.push_back(std::stoull((*it)[1]));
    return counts;
}

// Each camera listed holds the reading back a millisecond, so that a burst
// of answers always overruns a small buffer while new cameras come.
unsigned long SlowListing(void*, void*, unsigned long)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

class LostAnswers : public WireTest {
protected:
    void SetUp() override
    {
        WireTest::SetUp();
        StartConfig({{"generate", {{"count", kCameras}, {"macBase", "02:00:00:00:10:01"},
                                   {"ipBase", "198.51.100.1"}}}});
    }

    // The search's discovery requests camsim heard, by sequence number.
    std::vector<unsigned> Requests() const
    {
        std::vector<unsigned> sequences;
        for (const LoggedDatagram& d : Received(1, 0xA1))
            sequences.push_back(d.header().sequence());
        return sequences;
    }

    // What the manager's progress said: (cameras listed, request).
    std::vector<std::pair<int, int>> progress;
    static void Note(int listed, int request, void* self)
    {
        static_cast<LostAnswers*>(self)->progress.emplace_back(listed, request);
    }
};

TEST_F(LostAnswers, AnAdapterSearchAsksAgainThreeTimesAtMostAndSaysWhatTheKernelDropped)
{
    CLANDAPMgr manager;
    manager.SetDiscoveryReceiveBuffer(kSmallBuffer, kSmallBuffer);
    manager.SetSearchProgress(&LostAnswers::Note, this);
    const long long before = UdpCounter(OwnSnmp(), "RcvbufErrors");
    OutputCapture output;
    ASSERT_EQ(manager.RefreshAdapters(kSearchMs, {}, &SlowListing, nullptr), 1);
    std::string printed = output.Finish();
    const long long dropped = UdpCounter(OwnSnmp(), "RcvbufErrors") - before;

    std::vector<unsigned long long> again = LostCounts(printed, "asking again");
    std::vector<unsigned long long> missing = LostCounts(printed, "some cameras may be missing");
    ASSERT_EQ(again.size(), 3u) << printed;
    ASSERT_EQ(missing.size(), 1u) << printed;
    EXPECT_EQ(manager.LostAnswers(), missing[0]);
    EXPECT_GT(missing[0], 0u);
    // Every answer the kernel dropped was counted, by the request it was for.
    EXPECT_EQ(static_cast<long long>(std::accumulate(again.begin(), again.end(), 0ULL) + missing[0]),
              dropped);

    // Four requests, each with a sequence number of its own.
    std::vector<unsigned> sequences = Requests();
    ASSERT_EQ(sequences.size(), 4u);
    for (size_t i = 1; i < sequences.size(); ++i)
        EXPECT_EQ(sequences[i], (sequences[0] + i) & 0xFFFF);

    // Each request told, then the cameras it added, none twice.
    int lastRequest = 0, lastListed = 0, told = 0;
    for (const auto& [listed, request] : progress) {
        EXPECT_GE(request, lastRequest);
        EXPECT_GE(listed, lastListed);
        told += request != lastRequest ? 1 : 0;
        lastRequest = request;
        lastListed = listed;
    }
    EXPECT_EQ(told, 4);
    EXPECT_EQ(lastListed, manager.GetCameraNum());
    EXPECT_LT(manager.GetCameraNum(), kCameras);
}

TEST_F(LostAnswers, AskingAgainWithMoreBufferListsTheCamerasLostAndEnds)
{
    CLANDAPMgr manager;
    manager.SetDiscoveryReceiveBuffer(kSmallBuffer, CLANDAPMgr::kMostDiscoveryReceiveBuffer);
    OutputCapture output;
    ASSERT_EQ(manager.RefreshAdapters(kSearchMs, {}, &SlowListing, nullptr), 1);
    std::string printed = output.Finish();

    EXPECT_EQ(LostCounts(printed, "asking again").size(), 1u) << printed;
    EXPECT_EQ(LostCounts(printed, "some cameras may be missing").size(), 0u) << printed;
    EXPECT_EQ(manager.LostAnswers(), 0u);
    EXPECT_EQ(manager.GetCameraNum(), kCameras);
    EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(LostAnswers, TheSearchOfOneRequestSaysWhatItLostAndDoesNotAskAgain)
{
    CLANDAPMgr manager;
    manager.SetDiscoveryReceiveBuffer(kSmallBuffer, CLANDAPMgr::kMostDiscoveryReceiveBuffer);
    OutputCapture output;
    ASSERT_EQ(manager.Refresh(kSearchMs, &SlowListing, nullptr), 1);
    std::string printed = output.Finish();

    std::vector<unsigned long long> missing = LostCounts(printed, "some cameras may be missing");
    ASSERT_EQ(missing.size(), 1u) << printed;
    EXPECT_EQ(manager.LostAnswers(), missing[0]);
    EXPECT_EQ(LostCounts(printed, "asking again").size(), 0u);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(LostAnswers, TheExportedCountAndProgressOfASearchThatLostNothing)
{
    QVFFinderHandle finder = QVFCreateFinder();
    unsigned int lost = 7;
    EXPECT_EQ(QVFGetSearchLostAnswers(finder, &lost), 0);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(QVFSetSearchProgress(finder, &LostAnswers::Note, this), 0);
    {
        OutputCapture quiet;
        ASSERT_EQ(QVFFinderSearchAdapters(finder), 0);
    }
    lost = 7;
    EXPECT_EQ(QVFGetSearchLostAnswers(finder, &lost), 0);
    EXPECT_EQ(lost, 0u);
    ASSERT_EQ(progress.size(), static_cast<size_t>(kCameras) + 1);
    for (size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], std::make_pair(static_cast<int>(i), 1)) << i;

    // A null progress stops the calls.
    EXPECT_EQ(QVFSetSearchProgress(finder, nullptr, nullptr), 0);
    progress.clear();
    {
        OutputCapture quiet;
        ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    }
    EXPECT_TRUE(progress.empty());

    EXPECT_EQ(QVFGetSearchLostAnswers(finder, nullptr), -3);
    OutputCapture output;
    EXPECT_EQ(QVFGetSearchLostAnswers(nullptr, &lost), -1);
    EXPECT_EQ(QVFSetSearchProgress(nullptr, &LostAnswers::Note, this), -1);
    EXPECT_EQ(CountLines(output.Finish(), "QVF Lib: Error of parameter!"), 2);
    QVFDestroyFinder(finder);
}

}  // namespace
