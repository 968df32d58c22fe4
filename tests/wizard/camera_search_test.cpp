// The wizard's search: which cameras reach the page, in which order, how
// often, and who releases the finder handle when.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakeFinder.h"
#include "core/CameraSearch.h"

namespace {

using Scripts = std::vector<std::string>;

// The page call for camera i of the fake network.
std::string AddCall(size_t i, const std::string& name)
{
    return "AddCameraList(\"" + name + "\",\"02000000000" + std::to_string(i + 1) + "\",\"198.51.100." +
           std::to_string(i + 1) + "\",\"80\",\"1\")";
}

class SearchTest : public ::testing::Test {
protected:
    FakeFinder finder;
    Scripts scripts;
    CameraSearch search{finder, [this](const std::string& script) { scripts.push_back(script); }};

    // Ticks the poll, as the main loop would but without the second between
    // ticks, until it stops.
    void PollToTheEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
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
};

void PrintTo(const DeliveryCase& c, std::ostream* os)
{
    *os << c.what;
}

class Delivery : public SearchTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, MatchingCamerasInIndexOrderThenCompleteSearch)
{
    finder.cameras = GetParam().cameras;
    finder.searchResult = GetParam().searchResult;
    finder.createFails = GetParam().createFails;
    search.SearchCamera(GetParam().model);
    PollToTheEnd();
    EXPECT_EQ(scripts, GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Delivery, ::testing::Values(
    DeliveryCase{"model compared without regard to case",
                 {{"abc", "Cam A"}, {"XYZ", "Cam X"}}, "ABC", 0, false,
                 {AddCall(0, "Cam A"), "CompleteSearch()"}},
    DeliveryCase{"two matches in index order",
                 {{"ABC", "First"}, {"XYZ", "Other"}, {"abc", "Second"}}, "abc", 0, false,
                 {AddCall(0, "First"), AddCall(2, "Second"), "CompleteSearch()"}},
    DeliveryCase{"model compared whole",
                 {{"ABC-100", "Longer"}, {"AB", "Shorter"}}, "ABC", 0, false,
                 {"CompleteSearch()"}},
    DeliveryCase{"camera that misses its refresh is left out",
                 {{"ABC", "Gone", false}, {"ABC", "Here"}}, "ABC", 0, false,
                 {AddCall(1, "Here"), "CompleteSearch()"}},
    DeliveryCase{"search without an answer",
                 {{"ABC", "Cam"}}, "ABC", -1, false,
                 {"CompleteSearch()"}},
    DeliveryCase{"no finder handle",
                 {{"ABC", "Cam"}}, "ABC", 0, true,
                 {"CompleteSearch()"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });
// clang-format on

TEST_F(SearchTest, PollDeliversOnceAfterTheThreadIsDone)
{
    finder.cameras = {{"ABC", "Cam"}};
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    EXPECT_TRUE(search.FinishSearchCamera());
    EXPECT_TRUE(scripts.empty());

    finder.Release();
    PollToTheEnd();
    EXPECT_EQ(scripts, (Scripts{AddCall(0, "Cam"), "CompleteSearch()"}));
    EXPECT_FALSE(search.FinishSearchCamera());
    EXPECT_EQ(scripts.size(), 2u);
}

TEST_F(SearchTest, RequestDuringASearchWaitsForItsDelivery)
{
    finder.cameras = {{"ABC", "Cam A"}, {"XYZ", "Cam X"}};
    finder.Hold();
    search.SearchCamera("ABC");
    finder.WaitForSearch();
    search.SearchCamera("nothing");
    search.SearchCamera("XYZ");  // replaces the waiting request
    finder.Release();
    PollToTheEnd();

    EXPECT_EQ(scripts,
              (Scripts{AddCall(0, "Cam A"), "CompleteSearch()", AddCall(1, "Cam X"), "CompleteSearch()"}));
    EXPECT_EQ(finder.MostSearchesAtOnce(), 1);
}

TEST_F(SearchTest, EachSearchReplacesTheLastHandleAndCloseReleasesIt)
{
    search.SearchCamera("ABC");
    PollToTheEnd();
    search.SearchCamera("ABC");
    PollToTheEnd();
    EXPECT_EQ(finder.LiveHandles(), 1u);
    search.Close();
    EXPECT_EQ(finder.LiveHandles(), 0u);
}

TEST(SearchLifetime, CloseDuringASearchLeavesTheHandleToIt)
{
    FakeFinder finder;
    std::thread release;
    {
        CameraSearch search(finder, [](const std::string&) {});
        finder.Hold();
        search.SearchCamera("ABC");
        finder.WaitForSearch();
        search.Close();
        EXPECT_EQ(finder.LiveHandles(), 1u);
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finder.Release();
        });
    }  // the process would have ended here; the destructor waits instead
    release.join();
    EXPECT_FALSE(finder.ReleasedInUse());
    EXPECT_EQ(finder.LiveHandles(), 0u);
}

}  // namespace
