// The wizard's search: which cameras reach the page, in which order, how
// often, which of them it says this host cannot reach, what else it tells
// of each, which page gets them, and who releases the finder handle when.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakeFinder.h"
#include "LANCamFinder.h"
#include "PageCallPrinter.h"
#include "core/CameraSearch.h"

namespace {

using Scripts = std::vector<PageCall>;

// The page call for camera i of the fake network.
PageCall AddCall(size_t i, const std::string& name, const std::string& ip = {})
{
    // Index 0 gives the hardware address "020000000001" and, unless one is passed, 198.51.100.1.
    // The twelve digits hold only for indexes 0 to 8, as index 9 would add a thirteenth.
    return {"AddCameraList",
            {name, "02000000000" + std::to_string(i + 1), ip.empty() ? "198.51.100." + std::to_string(i + 1) : ip,
             "80", "1"}};
}

PageCall Unreachable(size_t i, const std::string& reason)
{
    // Names the camera by the same hardware address as AddCall does for this index, which is how
    // the page ties the reason to a row already added.
    return {"CameraUnreachable", {"02000000000" + std::to_string(i + 1), reason}};
}

const PageCall kComplete = {"CompleteSearch", {}};

PageCall Details(size_t i, const std::string& model, const std::string& dhcp = "0")
{
    return {"CameraDetails", {"02000000000" + std::to_string(i + 1), model, dhcp}};
}

class SearchTest : public ::testing::Test {
protected:
    // The order of these members matters: the search refers to the shared finder and the page
    // tracker, and its callbacks write to the two vectors. Being declared last, it is destroyed
    // first, while all of them still exist.
    FakeFinder finder;
    SharedFinder shared{finder};
    PageTracker pages;
    Scripts scripts;
    std::vector<std::vector<std::string>> delivered;
    // The first callback records the page calls in the order they are made, the second the
    // hardware addresses handed on once a search has been delivered.
    CameraSearch search{shared, pages, [this](const PageCall& call) { scripts.push_back(call); },
                        [this](const std::vector<std::string>& macs) { delivered.push_back(macs); }};

    // The calls but the details, which the flow of a search does not hang on.
    Scripts Shown() const
    {
        Scripts shown;
        for (const PageCall& call : scripts) {
            if (call.function != "CameraDetails") shown.push_back(call);
        }
        return shown;
    }

    // Ticks the poll, as the main loop would but without the second between
    // ticks, until it stops.
    void PollToTheEnd()
    {
        // The limit turns a search that hangs into a failure. The assertion leaves only this
        // helper, so the calling test goes on to its own checks after a timeout.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The poll itself makes the page calls, on this thread. It returns true while a search is
        // running or another request has still to be served, so the loop also carries a waiting
        // request to its end.
        while (search.FinishSearchCamera()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the search never completed";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

struct DeliveryCase {
    const char* what;
    std::vector<FakeCamera> cameras;
    std::string model;
    int searchResult;
    bool createFails;
    Scripts expected;
    // Has a default so that only the case without a known adapter needs to name it.
    bool adapterKnown = true;
};

void PrintTo(const DeliveryCase& c, std::ostream* os)
{
    *os << c.what;
}

class Delivery : public SearchTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, MatchingCamerasInIndexOrderThenCompleteSearch)
{
    // The fake network is set up before the search is asked for, because the search reads it from
    // a thread of its own.
    finder.cameras = GetParam().cameras;
    finder.searchResult = GetParam().searchResult;
    finder.createFails = GetParam().createFails;
    finder.adapterKnown = GetParam().adapterKnown;
    search.SearchCamera(GetParam().model);
    PollToTheEnd();
    // Compares the complete list of calls, so a camera listed twice, a reason given for a
    // reachable one or a second CompleteSearch fails the case as surely as a missing call.
    EXPECT_EQ(Shown(), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Delivery, ::testing::Values(
    DeliveryCase{"model compared without regard to case",
                 {{"abc", "Cam A"}, {"XYZ", "Cam X"}}, "ABC", 0, false,
                 {AddCall(0, "Cam A"), kComplete}},
    DeliveryCase{"two matches in index order",
                 {{"ABC", "First"}, {"XYZ", "Other"}, {"abc", "Second"}}, "abc", 0, false,
                 {AddCall(0, "First"), AddCall(2, "Second"), kComplete}},
    DeliveryCase{"model compared whole",
                 {{"ABC-100", "Longer"}, {"AB", "Shorter"}}, "ABC", 0, false,
                 {kComplete}},
    DeliveryCase{"camera that misses its refresh is left out",
                 {{"ABC", "Gone", false}, {"ABC", "Here"}}, "ABC", 0, false,
                 {AddCall(1, "Here"), kComplete}},
    DeliveryCase{"search without an answer",
                 {{"ABC", "Cam"}}, "ABC", -1, false,
                 {kComplete}},
    DeliveryCase{"no finder handle",
                 {{"ABC", "Cam"}}, "ABC", 0, true,
                 {kComplete}},
    // The adapter is 198.51.100.200/24.
    DeliveryCase{"camera on another network",
                 {{"ABC", "Boxed", true, "203.0.113.50"}, {"ABC", "Here"}}, "ABC", 0, false,
                 {AddCall(0, "Boxed", "203.0.113.50"), Unreachable(0, "other-network"), AddCall(1, "Here"),
                  kComplete}},
    DeliveryCase{"camera without an address",
                 {{"ABC", "New", true, "0.0.0.0"}}, "ABC", 0, false,
                 {AddCall(0, "New", "0.0.0.0"), Unreachable(0, "no-address"), kComplete}},
    DeliveryCase{"camera at the host's own address",
                 {{"ABC", "Twin", true, "198.51.100.200"}}, "ABC", 0, false,
                 {AddCall(0, "Twin", "198.51.100.200"), Unreachable(0, "host-address"), kComplete}},
    DeliveryCase{"camera at the broadcast address",
                 {{"ABC", "Loud", true, "198.51.100.255"}}, "ABC", 0, false,
                 {AddCall(0, "Loud", "198.51.100.255"), Unreachable(0, "unusable"), kComplete}},
    DeliveryCase{"camera at loopback",
                 {{"ABC", "Self", true, "127.0.0.1"}}, "ABC", 0, false,
                 {AddCall(0, "Self", "127.0.0.1"), Unreachable(0, "unusable"), kComplete}},
    DeliveryCase{"two cameras at one address whatever their models",
                 {{"ABC", "One", true, "198.51.100.7"}, {"XYZ", "Other", true, "198.51.100.7"}}, "ABC", 0, false,
                 {AddCall(0, "One", "198.51.100.7"), Unreachable(0, "shared-with-camera"), kComplete}},
    DeliveryCase{"adapter unknown: judged by the address alone",
                 {{"ABC", "Far", true, "203.0.113.50"}, {"ABC", "None", true, "0.0.0.0"}}, "ABC", 0, false,
                 {AddCall(0, "Far", "203.0.113.50"), AddCall(1, "None", "0.0.0.0"), Unreachable(1, "no-address"),
                  kComplete}, false}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "no finder
        // handle" becomes "no_finder_handle". Two descriptions that differ only in punctuation
        // would clash.
        std::string name = info.param.what;
        for (char& c : name) {
            // isalnum is undefined for negative values, which a plain char can hold, hence the
            // cast.
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });
// clang-format on

TEST_F(SearchTest, AnyModelListsEveryCameraWithItsModelAndItsUseOfDhcp)
{
    // The second camera uses DHCP and has an empty address, which leaves it the default one for
    // its index. The third misses its refresh, so it must be absent both from the page calls and
    // from the addresses delivered afterwards.
    finder.cameras = {{"abc", "Cam A"}, {"XYZ", "Cam X", true, "", true}, {"QV-100", "Gone", false}};
    search.SearchAnyCamera();
    PollToTheEnd();
    // Looks at all the calls, not at Shown(), because the place of the details is the point here:
    // each follows directly on the call that adds its camera.
    EXPECT_EQ(scripts, (Scripts{AddCall(0, "Cam A"), Details(0, "abc"), AddCall(1, "Cam X"), Details(1, "XYZ", "1"),
                                kComplete}));
    // Then the wizard asks each camera listed about its password.
    EXPECT_EQ(delivered, (std::vector<std::vector<std::string>>{{"020000000001", "020000000002"}}));
}

// What the page is told of the idle limit is the finder's own.
TEST(SearchIdleLimit, IsTheFindersOwn)
{
    EXPECT_EQ(kSearchIdleLimitMs, CLANCamFinder::kSearchTimeMs);
}

TEST_F(SearchTest, LostAnswersAreToldBeforeCompleteSearch)
{
    finder.cameras = {{"ABC", "Cam"}};
    finder.lostAnswers = 7;
    search.SearchCamera("ABC");
    PollToTheEnd();
    EXPECT_EQ(Shown(), (Scripts{AddCall(0, "Cam"), {"SearchLostAnswers", {"7"}}, kComplete}));

    // The second search runs on the same object to show that the count of 7 is not carried over,
    // and that a count of zero makes no call at all.
    scripts.clear();
    finder.lostAnswers = 0;
    search.SearchCamera("ABC");
    PollToTheEnd();
    EXPECT_EQ(Shown(), (Scripts{AddCall(0, "Cam"), kComplete}));
}

TEST_F(SearchTest, ProgressTellsTheCamerasHeardWhileTheSearchListensAndStopsWithIt)
{
    finder.cameras = {{"ABC", "Cam A"}, {"XYZ", "Cam X"}};
    // Hold comes before the request so that the search cannot end before the test has looked at
    // it. WaitForSearch then makes sure the search thread has got as far as the finder.
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    // Called directly here, where the program would call it from a timer. The result says whether
    // to go on reporting.
    EXPECT_TRUE(search.ReportProgress());
    ASSERT_EQ(scripts.size(), 1u);
    const PageCall& progress = scripts[0];
    EXPECT_EQ(progress.function, "SearchProgress");
    ASSERT_EQ(progress.args.size(), 4u);
    EXPECT_EQ(progress.args[0], "listening");
    EXPECT_EQ(progress.args[1], "2") << "both cameras heard, whatever their model";
    // The value depends on timing, so only a bound is checked: the cameras were heard just now,
    // well within a second.
    EXPECT_LT(std::stoi(progress.args[2]), 1000) << "ms since the last new camera";
    EXPECT_EQ(progress.args[3], "3000");

    // Not for a page that has been left.
    pages.NewPage();
    // True although nothing is sent: the result tells whether the search is still running, not
    // whether the page was told.
    EXPECT_TRUE(search.ReportProgress());
    EXPECT_EQ(scripts.size(), 1u);

    finder.Release();
    PollToTheEnd();
    // With the search over, the report returns false, so whatever repeats it can stop.
    EXPECT_FALSE(search.ReportProgress());
    EXPECT_EQ(finder.progress, nullptr) << "the library's calls stop with the search";
}

TEST_F(SearchTest, PollDeliversOnceAfterTheThreadIsDone)
{
    finder.cameras = {{"ABC", "Cam"}};
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    // While the finder is held the poll asks to be called again and delivers nothing, not even the
    // cameras already heard.
    EXPECT_TRUE(search.FinishSearchCamera());
    EXPECT_TRUE(scripts.empty());

    finder.Release();
    PollToTheEnd();
    EXPECT_EQ(Shown(), (Scripts{AddCall(0, "Cam"), kComplete}));
    // A poll after the end returns false and makes no further calls, so a late tick cannot deliver
    // the cameras a second time.
    EXPECT_FALSE(search.FinishSearchCamera());
    EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(SearchTest, RequestDuringASearchWaitsForItsDelivery)
{
    finder.cameras = {{"ABC", "Cam A"}, {"XYZ", "Cam X"}};
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    // Only one request can wait. This one is overwritten by the next before it starts and gets no
    // CompleteSearch of its own, which is why three requests lead to two below.
    search.SearchCamera("nothing");
    search.SearchCamera("XYZ");  // replaces the waiting request
    finder.Release();
    PollToTheEnd();

    EXPECT_EQ(Shown(),
              (Scripts{AddCall(0, "Cam A"), kComplete, AddCall(1, "Cam X"), kComplete}));
    // The waiting request starts only after the running search has ended; the two never use the
    // finder together.
    EXPECT_EQ(finder.MostSearchesAtOnce(), 1);
}

TEST_F(SearchTest, DeliveryForAPageThatWasLeftIsDropped)
{
    finder.cameras = {{"ABC", "Cam A"}, {"XYZ", "Cam X"}};
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    // A result belongs to the page that was current when its search was asked for. The first
    // search still runs to its end, but its camera and its CompleteSearch are both dropped, while
    // the request made after this line is served.
    pages.NewPage();  // Back, then Next
    search.SearchCamera("XYZ");
    finder.Release();
    PollToTheEnd();
    EXPECT_EQ(Shown(), (Scripts{AddCall(1, "Cam X"), kComplete}));
}

TEST_F(SearchTest, WaitingRequestOfAPageThatWasLeftIsDropped)
{
    finder.cameras = {{"ABC", "Cam A"}};
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    search.SearchCamera("ABC");
    // The waiting request is of the old page too, so it is never started: the finder sees one
    // search, and the new page, which asked for nothing, hears nothing.
    pages.NewPage();
    finder.Release();
    PollToTheEnd();
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(finder.calls, (std::vector<std::string>{"search"}));
}

TEST_F(SearchTest, RefusedRequestGetsCompleteSearchInItsTurn)
{
    // With no search running, the answer comes within this call, without a poll.
    search.RefuseSearch();
    EXPECT_EQ(Shown(), (Scripts{kComplete}));

    finder.cameras = {{"ABC", "Cam"}};
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    // During a search the refusal has to wait, or the page would take its CompleteSearch for the
    // end of the search still running.
    search.RefuseSearch();
    EXPECT_EQ(Shown().size(), 1u) << "delivered before the running search";
    finder.Release();
    PollToTheEnd();
    // The three CompleteSearch calls are those of the first refusal, the search and the second
    // refusal. Neither refusal reaches the finder, whose list of calls holds one search.
    EXPECT_EQ(Shown(), (Scripts{kComplete, AddCall(0, "Cam"), kComplete, kComplete}));
    EXPECT_EQ(finder.calls, (std::vector<std::string>{"search"}));
}

TEST_F(SearchTest, EachSearchReplacesTheLastHandleAndCloseReleasesIt)
{
    search.SearchCamera("ABC");
    PollToTheEnd();
    search.SearchCamera("ABC");
    PollToTheEnd();
    // The last handle outlives its search and is released when the next takes its place, so two
    // searches leave one handle and Close brings the count to zero.
    EXPECT_EQ(finder.LiveHandles(), 1u);
    search.Close();
    EXPECT_EQ(finder.LiveHandles(), 0u);
}

TEST(SearchLifetime, CloseDuringASearchLeavesTheHandleToIt)
{
    // The finder and the releasing thread stand outside the inner block, because both are needed
    // after the search object has been destroyed.
    FakeFinder finder;
    std::thread release;
    {
        SharedFinder shared(finder);
        PageTracker pages;
        CameraSearch search(shared, pages, [](const PageCall&) {});
        finder.Hold();
        search.SearchCamera("ABC");
        finder.WaitForSearch();
        // The search thread is still using the handle, so Close must return without releasing it;
        // the thread does that when it is done.
        search.Close();
        EXPECT_EQ(finder.LiveHandles(), 1u);
        // The release needs another thread, since this one is about to block in the destructor.
        // The short sleep gives the destructor time to start waiting first.
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finder.Release();
        });
    }  // the process would have ended here; the destructor waits instead
    release.join();
    // Tells a handle that was released late from one released while the finder was still searching
    // with it; the count alone would be zero in both cases.
    EXPECT_FALSE(finder.ReleasedInUse());
    EXPECT_EQ(finder.LiveHandles(), 0u);
}

}  // namespace
