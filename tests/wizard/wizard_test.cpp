// The real wizard under Xvfb, in the finder host of a virtual LAN with
// camsim cameras, showing test pages that report what they receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "VirtualLan.h"
#include "WizardRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One AddCameraList call as the page sees it.
json Add(const std::string& name, const std::string& mac, const std::string& ip, const std::string& port,
         const std::string& flag)
{
    // Every value is a string, the port and the flag too, and the hardware address is in capitals
    // without colons: 0a:1b:2c:3d:4e:5f is expected as 0A1B2C3D4E5F.
    return json::array({"AddCameraList", name, mac, ip, port, flag});
}

// Expected right after the AddCameraList entry of the same camera, which it refers to by its
// hardware address.
json Unreachable(const std::string& mac, const std::string& reason)
{
    return json::array({"CameraUnreachable", mac, reason});
}

const json kComplete = json::array({"CompleteSearch"});

// One search: what the LAN holds, what is asked for and the full list of calls the page gets. The
// list is compared whole, so an extra, missing or misplaced call fails the case.
struct SearchCase {
    const char* what;
    const char* cameras;  // camsim's configuration
    const char* model;    // what the page asks for
    json delivered;       // what the page receives, in order
};

// GoogleTest finds this overload by the argument's type and shows the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.what;
}

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, PageReceivesTheMatchingCamerasThenCompleteSearch)
{
    VirtualLan lan(1);
    lan.startCamsim(1, GetParam().cameras);
    // Dumping the model as JSON gives a quoted and escaped string that is also a valid JavaScript
    // literal, whatever characters it holds.
    TestPages pages(std::string("window.addEventListener('load', () => startSearch(") +
                    json(GetParam().model).dump() + "));");
    WizardRun wizard(lan, pages.Folder());
    const json report = wizard.WaitForReport("search");
    EXPECT_EQ(report["delivered"], GetParam().delivered);
}

// The last value of an AddCameraList call follows the bit of value 2 in flags1: 2 and 6 (4 + 2)
// give "1", while 5 (4 + 1) and no flags1 at all give "0". Where the order of several cameras
// matters, the later ones have a delay, so that their answers come one after the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(
        SearchCase{"model_without_regard_to_case", R"({"cameras": [
             {"mac": "02:00:00:00:00:01", "model": "abc", "name": "Lobby", "ip": "192.0.2.21", "flags1": 2},
             {"mac": "02:00:00:00:00:02", "model": "XYZ", "name": "Garage", "ip": "192.0.2.22"}]})",
                   "ABC", json::array({Add("Lobby", "020000000001", "192.0.2.21", "80", "1"), kComplete})},
        // The second answers later, so it is the second in the finder's list.
        SearchCase{"two_matches_in_index_order", R"({"defaults": {"model": "ABC"}, "cameras": [
             {"mac": "02:00:00:00:00:01", "name": "First", "ip": "192.0.2.21"},
             {"mac": "02:00:00:00:00:02", "name": "Other", "ip": "192.0.2.22", "model": "XYZ"},
             {"mac": "02:00:00:00:00:03", "name": "Second", "ip": "192.0.2.23",
              "faults": {"discovery": {"delayMs": 300}}}]})",
                   "ABC",
                   json::array({Add("First", "020000000001", "192.0.2.21", "80", "0"),
                                Add("Second", "020000000003", "192.0.2.23", "80", "0"), kComplete})},
        // The first is on another network than the finder's 192.0.2.0/24.
        SearchCase{"values_reach_the_page_unchanged", R"({"defaults": {"model": "ABC"}, "cameras": [
             {"mac": "0a:1b:2c:3d:4e:5f", "name": "Say \"cheese\"", "ip": "203.0.113.7", "webPort": 8080,
              "flags1": 6},
             {"mac": "02:00:00:00:00:02", "name": "C:\\cams\\front", "ip": "192.0.2.22", "webPort": 65535,
              "flags1": 5, "faults": {"discovery": {"delayMs": 200}}},
             {"mac": "02:00:00:00:00:03", "name": "two\nlines\r\n\ttabbed", "ip": "192.0.2.23",
              "faults": {"discovery": {"delayMs": 400}}}]})",
                   "abc",
                   json::array({Add("Say \"cheese\"", "0A1B2C3D4E5F", "203.0.113.7", "8080", "1"),
                                Unreachable("0A1B2C3D4E5F", "other-network"),
                                Add("C:\\cams\\front", "020000000002", "192.0.2.22", "65535", "0"),
                                Add("two\nlines\r\n\ttabbed", "020000000003", "192.0.2.23", "80", "0"),
                                kComplete})}),
    [](const auto& info) { return std::string(info.param.what); });

// With no camera on the LAN nothing resets the idle time, so this measures the shortest search
// there is.
TEST(SearchWithoutCameras, CompleteSearchAloneAfterTheSearchTime)
{
    VirtualLan lan(0);
    TestPages pages("window.addEventListener('load', () => startSearch('ABC'));");
    WizardRun wizard(lan, pages.Folder());
    const json report = wizard.WaitForReport("search");
    EXPECT_EQ(report["delivered"], json::array({kComplete}));
    // 3 s of silence ends the search; the next tick of the 1 s poll delivers.
    EXPECT_GE(report["ms"].get<int>(), 2900);
    // 3 s of silence and up to 1 s until the next tick make 4 s at most; the other half second is
    // leeway for a busy machine.
    EXPECT_LE(report["ms"].get<int>(), 4500);
}

// The second search is asked for 500 ms into the first, well within its 3 s of silence, so the two
// overlap.
TEST(SearchWhileSearching, EachSearchIsDeliveredOnce)
{
    VirtualLan lan(1);
    lan.startCamsim(1, R"({"cameras": [
        {"mac": "02:00:00:00:00:01", "model": "ABC", "name": "A"},
        {"mac": "02:00:00:00:00:02", "model": "XYZ", "name": "X"}]})");
    // Here the page's CompleteSearch is replaced by one that cuts the calls into batches:
    // splice(0) takes everything delivered so far and leaves the list empty. A camera delivered in
    // the wrong search, or twice, thus shows up in the wrong batch.
    TestPages pages(R"(
        window.addEventListener('load', () => {
          startSearch('ABC');
          setTimeout(() => FinderObj.SearchCamera_('XYZ'), 500);
        });
        const completed = [];
        CompleteSearch = function () {
          completed.push(delivered.splice(0));
          if (completed.length == 2) report('both', completed);
        };)");
    WizardRun wizard(lan, pages.Folder());
    // The time has to cover two searches, each with its own silence at the end.
    const json report = wizard.WaitForReport("both", 20s);
    // camsim's cameras are at 198.51.100.1 unless told, off the finder's network.
    EXPECT_EQ(report, json::array({json::array({Add("A", "020000000001", "198.51.100.1", "80", "0"),
                                                Unreachable("020000000001", "other-network")}),
                                   json::array({Add("X", "020000000002", "198.51.100.1", "80", "0"),
                                                Unreachable("020000000002", "other-network")})}));
}

// Back within half a second, then Next and another search: the first
// search's cameras are not the second page's.
TEST(SearchOfAPageLeft, IsNotDeliveredToTheNextPage)
{
    // Both cameras answer every search on this LAN, and the two pages ask for different models, so
    // a camera in the report tells which search it came from.
    VirtualLan lan(1);
    lan.startCamsim(1, R"({"cameras": [
        {"mac": "02:00:00:00:00:01", "model": "QV-100", "name": "Front door", "ip": "192.0.2.21"},
        {"mac": "02:00:00:00:00:02", "model": "QV-200", "name": "Garden", "ip": "192.0.2.22"}]})");
    // The same file is loaded twice, and the query tells the loads apart: without one it is the
    // page that is left after 300 ms, with ?again it is the page that stays and whose search must
    // be delivered.
    TestPages pages(R"(
        window.addEventListener('load', () => {
          if (location.search === '') {
            startSearch('QV-100');
            setTimeout(() => { location.href = '1_Install.html?again'; }, 300);
          } else {
            startSearch('QV-200');
          }
        });)");
    WizardRun wizard(lan, pages.Folder());
    const json report = wizard.WaitForReport("search", 20s);
    EXPECT_EQ(report["delivered"], json::array({Add("Garden", "020000000002", "192.0.2.22", "80", "0"), kComplete}));
    // Longer than one tick of the 1 s poll, so that a late delivery of the first search would have
    // come by now and be counted as a second report.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(wizard.Reports("search").size(), 1u);
}

// An argument SearchCamera_ cannot take ends its search at once, with
// CompleteSearch() like any other.
TEST(SearchWithABadModel, StillGetsCompleteSearch)
{
    VirtualLan lan(0);
    // Five calls that cannot be searched for: a number, an empty string, 65 characters, 9000
    // characters and no argument at all. Each must still get its own CompleteSearch, as a page
    // that waits for it would otherwise wait for good.
    TestPages pages(R"(
        let completed = 0;
        CompleteSearch = function () {
          delivered.push(["CompleteSearch"]);
          if (++completed == 5) report('completed', delivered);
        };
        window.addEventListener('load', () => {
          FinderObj.SearchCamera_(42);
          FinderObj.SearchCamera_('');
          FinderObj.SearchCamera_('M'.repeat(65));
          FinderObj.SearchCamera_('M'.repeat(9000));
          FinderObj.SearchCamera_();
        });)");
    WizardRun wizard(lan, pages.Folder());
    // The limit matters as well: one real search of an empty LAN takes 3 s, so five run one after
    // the other would not be done in 5 s.
    EXPECT_EQ(wizard.WaitForReport("completed", 5s), json(std::vector<json>(5, kComplete)));
}

// 240 cameras answering at once into receive buffers made small
// (the wizard's only): the page hears how the search goes, the bar ends
// with it, and the page says that cameras may be missing.
TEST(SearchOfManyCameras, ShowsHowItGoesAndSaysWhenCamerasMayBeMissing)
{
    VirtualLan lan(1);
    lan.startCamsim(1, R"({"defaults": {"model": "QV-100", "password": "site-password"},
        "generate": {"count": 240, "macBase": "02:00:00:00:10:01", "ipBase": "192.0.2.12"}})");
    // The page's own SearchProgress and CompleteSearch are kept and still called, so the page
    // behaves as usual while the calls are recorded. The report waits for two animation frames,
    // one inside the other, so that the frame with the finished list has been drawn first.
    RealPages pages(R"js(
      const heard = [];
      const pageProgress = SearchProgress;
      SearchProgress = function (...args) {
        heard.push(args.map(String));
        pageProgress(...args);
      };
      const pageComplete = CompleteSearch;
      // Once the list is drawn (a screen report of so many cameras is too
      // long for the bridge to carry).
      CompleteSearch = function () {
        pageComplete();
        requestAnimationFrame(() => requestAnimationFrame(() => report("searched", {
          heard, listed: found.length, searchingShown: !element("searching").hidden,
          lost: element("lost").hidden ? "" : element("lost").querySelector("h2").textContent,
          focused: document.activeElement.textContent })));
      };
      document.addEventListener("DOMContentLoaded", () => startSearch());
    )js", "2_Search.html");
    WizardOptions options;
    // The preloaded library and its buffer size are set in the wizard's environment alone, so
    // camsim can still send all its answers. The debug domain is needed for the library's own
    // line, which is looked for in Errors() at the end.
    options.environment = {"LD_PRELOAD=" RECEIVE_BUFFER_CLAMP, "QVF_TEST_RECEIVE_BUFFER=2048",
                           "G_MESSAGES_DEBUG=QVFFinder"};
    WizardRun wizard(lan, pages.Folder(), options);
    const Person person(wizard);
    person.FindWindow();
    wizard.WaitForScreen("shows the cameras heard", [](const json& s) {
        for (const json& text : s.at("texts")) {
            if (text.get<std::string>().find("cameras so far") != std::string::npos) return true;
        }
        return false;
    }, 20s);
    person.Shot("search-progress-240-cameras");

    const json searched = wizard.WaitForReport("searched", 90s);
    ASSERT_TRUE(searched.is_object());
    const json& heard = searched.at("heard");
    ASSERT_FALSE(heard.empty());
    // The reports are checked as a sequence: listening with a count that never falls, then
    // reading. Once reading is set, another listening report is an error.
    int lastCameras = 0, mostCameras = 0;
    bool reading = false;
    for (const json& progress : heard) {
        const std::string stage = progress[0];
        const int cameras = std::stoi(progress[1].get<std::string>());
        EXPECT_EQ(progress[3], "3000") << "the idle limit";
        if (stage == "reading") {
            reading = true;
            // By now the listening is over, so the count is final and equals the number of cameras
            // the page lists.
            EXPECT_EQ(cameras, searched.at("listed")) << "reading the details of the cameras heard";
            continue;
        }
        EXPECT_EQ(stage, "listening");
        EXPECT_FALSE(reading) << "listening after the reading began";
        // Equal counts are allowed, since progress is also reported when no new camera was heard.
        EXPECT_GE(cameras, lastCameras) << "cameras heard so far, never fewer";
        // A little over the limit at most: the search ends once it passes.
        EXPECT_LT(std::stoi(progress[2].get<std::string>()), 3600) << "ms since the last new camera";
        lastCameras = cameras;
        mostCameras = std::max(mostCameras, cameras);
    }
    // Without this, the checks in the loop would also pass if every listening report had said 0.
    EXPECT_GT(mostCameras, 0);
    // How many answers are lost depends on timing, so only the loss of at least one is checked. If
    // all 240 came through, the page would have nothing to warn of.
    EXPECT_LT(searched.at("listed").get<int>(), 240) << "answers were lost";
    EXPECT_FALSE(searched.at("searchingShown")) << "the bar ends with the search";
    EXPECT_EQ(searched.at("lost"), "Some cameras may be missing");
    EXPECT_EQ(searched.at("focused"), "Search again");
    // The library's own line says so too.
    EXPECT_NE(wizard.Errors().find("some cameras may be missing"), std::string::npos);
    person.Shot("search-cameras-may-be-missing");
}

// The default route is the first LAN's; the camera is on the second.
TEST(SearchEveryAdapter, FindsACameraOffTheDefaultRoutesNetworkAndReachesIt)
{
    VirtualLan lan(LanLayout{{{"192.0.2", 1}, {"198.51.100", 1}}, 0});
    // Each of the two LANs has one camera host, and the second host is the one on 198.51.100.
    lan.startCamsim(2, R"({"cameras": [
        {"mac": "02:00:00:00:00:01", "model": "ABC", "name": "Yard", "ip": "198.51.100.21"}]})");
    TestPages pages("window.addEventListener('load', () => startSearch('ABC'));");
    WizardRun wizard(lan, pages.Folder());
    // No CameraUnreachable is expected: a camera on 198.51.100 counts as on another network only
    // when the finder has no adapter there, as in the tests with a single LAN.
    EXPECT_EQ(wizard.WaitForReport("search", 20s)["delivered"],
              json::array({Add("Yard", "020000000001", "198.51.100.21", "80", "0"), kComplete}));
}

// The library's lines go to GLib's log, shown only when asked for, and
// never into the wizard's own output.
TEST(LibraryLines, GoToGLibsLogNotToTheWizardsOutput)
{
    VirtualLan lan(1);
    lan.startCamsim(1, R"({"cameras": [{"mac": "02:00:00:00:00:01", "model": "ABC", "ip": "192.0.2.21"}]})");
    TestPages pages("window.addEventListener('load', () => startSearch('ABC'));");
    WizardOptions options;
    // GLib leaves out debug messages unless their domain is named here, and then the line looked
    // for below would not be in Errors().
    options.environment = {"G_MESSAGES_DEBUG=QVFFinder"};
    WizardRun wizard(lan, pages.Folder(), options);
    // The report comes when the search is over, so the library has made its requests and written
    // its lines before the output is read.
    ASSERT_TRUE(wizard.WaitForReport("search", 20s).is_object());
    // Every request binds a socket of its own, and says so.
    const std::string line = "Real binding addr and port: ";
    EXPECT_EQ(wizard.Output().find(line), std::string::npos) << wizard.Output();
    const std::string errors = wizard.Errors();
    const size_t at = errors.find(line);
    ASSERT_NE(at, std::string::npos) << errors;
    // GLib puts the domain and level in front of the message, so they are looked for backwards
    // from where the line was found.
    EXPECT_NE(errors.rfind("QVFFinder-DEBUG", at), std::string::npos) << errors;
}

// A page of the wizard's that is not there: the wizard's own page says so,
// and its button leads back to the first page.
TEST(PageThatFailsToLoad, ShowsTheWizardsOwnPageWithAWayBackToTheStart)
{
    VirtualLan lan(0);
    // The script acts only on the first page. Each load of that page reports and then leaves for
    // the missing page again, so the number of reports is the number of times the first page was
    // reached.
    RealPages pages(R"(
        if (location.pathname.endsWith('1_Install.html')) {
          report('loaded', location.href);
          setTimeout(() => { location.href = 'no-such-page.html'; }, 300);
        })");
    WizardRun wizard(lan, pages.Folder());
    const Person person(wizard);
    EXPECT_EQ(wizard.WaitForReport("loaded"), "orvane://wizard/1_Install.html");
    person.FindWindow();
    // The error page's button has the focus; Return takes it.
    std::this_thread::sleep_for(500ms);
    person.Shot("load-failed");
    // Return is pressed again each second, up to ten times, in case the error page did not have
    // the focus yet. The loop stops at the second report, and with no further key pressed the
    // wizard stays on the error page, so the count below is exactly 2.
    for (int i = 0; i < 10 && wizard.Reports("loaded").size() < 2; ++i) {
        person.Keys({"Return"});
        std::this_thread::sleep_for(1s);
    }
    const std::vector<json> loaded = wizard.Reports("loaded");
    ASSERT_EQ(loaded.size(), 2u) << "no way back to the start";
    EXPECT_EQ(loaded[1], "orvane://wizard/1_Install.html");
}

// No resources folder at all: the terminal names it and why, and the
// wizard's own page, drawn in the wizard's colours from what is built into
// it, closes the wizard from the keyboard.
TEST(ResourcesFolderMissing, IsNamedOnTheTerminalAndTheWizardsOwnPageWorksWithoutIt)
{
    VirtualLan lan(0);
    const ScratchFolder scratch("wizard-no-resources");
    // The scratch folder is there but this one inside it is never made. The blanks check that the
    // message gives the path as it is.
    const std::string missing = scratch.Path() + "/no pages here";
    WizardRun wizard(lan, missing);
    const Person person(wizard);
    person.FindWindow();
    // The window can be up before the message has been read from the terminal, so this waits up to
    // 10 s for it.
    for (int i = 0; i < 100 && wizard.Errors().find(missing) == std::string::npos; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_NE(wizard.Errors().find("orvane-wizard: the wizard's pages are not in " + missing +
                                   ": No such file or directory"),
              std::string::npos)
        << wizard.Errors();
    person.Shot("missing-resources");
    // The step list's blue, from the built-in style sheet.
    const std::optional<uint32_t> stepList = wizard.Display().Pixel(WizardRun::kTitle, 40, 300);
    ASSERT_TRUE(stepList);
    // The pixel is 0xRRGGBB, and blue must exceed red by more than 0x40. For 0x2060C0, blue is
    // 0xC0 and red plus 0x40 is 0x60, which passes; white or any grey has equal parts and fails,
    // as a page without its style sheet would.
    EXPECT_GT(*stepList & 0xFF, (*stepList >> 16 & 0xFF) + 0x40) << std::hex << *stepList;
    person.Keys({"Return"});  // Close
    // The focus has to be on Close without a Tab first, since a single Return ends the wizard.
    EXPECT_EQ(wizard.WaitForExit(5s), 0);
}

// The two flags give four ways to close: by the page or by the window's button, each with and
// without a search going on.
struct CloseCase {
    const char* what;
    bool byPage;  // FinderObj.CloseWizard, or the window's close button
    bool duringSearch;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.what;
}

class Close : public ::testing::TestWithParam<CloseCase> {};

TEST_P(Close, EndsTheProcessWithStatusZero)
{
    VirtualLan lan(0);
    std::string scenario = "window.addEventListener('load', () => {";
    // The search is started before the report is sent, so the second counted from "ready" falls
    // inside its 3 s of silence.
    if (GetParam().duringSearch) scenario += "startSearch('ABC');";
    scenario += "report('ready', {});";
    // A second into the search, its thread is still waiting for answers.
    if (GetParam().byPage) scenario += "setTimeout(() => FinderObj.CloseWizard(), 1000);";
    scenario += "});";
    TestPages pages(scenario);
    WizardRun wizard(lan, pages.Folder());
    wizard.WaitForReport("ready");
    // The page closes itself by its own timer; for the window's button the test waits the same
    // second, so both ways meet the search at about the same point.
    if (!GetParam().byPage) {
        std::this_thread::sleep_for(1s);
        wizard.Display().PressCloseButton(WizardRun::kTitle);
    }
    // A crash or a kill by signal on the way out would not give status 0, and a process that hangs
    // on the search's thread misses the limit.
    EXPECT_EQ(wizard.WaitForExit(2s), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Close,
                         ::testing::Values(CloseCase{"page", true, false},
                                           CloseCase{"page_during_search", true, true},
                                           CloseCase{"close_button", false, false},
                                           CloseCase{"close_button_during_search", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The size asked for and the size the page must then have, which differ when the monitor is
// smaller.
struct SizeCase {
    const char* what;
    int width, height;  // asked for
    json shown;         // the page's innerWidth and innerHeight then
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.what;
}

class WebViewSize : public ::testing::TestWithParam<SizeCase> {};

// Xvfb's screen is 1024 x 768.
TEST_P(WebViewSize, SetByThePageUpToTheMonitorWhileTheWindowKeepsItsSize)
{
    VirtualLan lan(0);
    // The raw strings break off inside the call so that the numbers can be put in: 640 and 480
    // give SetWindowSizeWidth_Height_(640, 480). The resize listener is added only just before the
    // call, so that size changes while the window opens are not taken for the answer.
    TestPages pages(R"(
        window.addEventListener('load', () => {
          report('before', [innerWidth, innerHeight]);
          setTimeout(() => {
            window.addEventListener('resize', () => report('after', [innerWidth, innerHeight]));
            FinderObj.SetWindowSizeWidth_Height_()" +
                    std::to_string(GetParam().width) + ", " + std::to_string(GetParam().height) + R"();
          }, 500);
        });)");
    WizardRun wizard(lan, pages.Folder());
    const json before = wizard.WaitForReport("before");
    const auto window = wizard.Display().Window(WizardRun::kTitle);
    ASSERT_TRUE(window);
    EXPECT_EQ(wizard.WaitForReport("after"), GetParam().shown);
    // If the page had this size from the start, no resize event would come and the case would show
    // nothing.
    EXPECT_NE(before, GetParam().shown);
    // Position and size are compared together with those from before the call: only the web view
    // inside the window may change.
    EXPECT_EQ(wizard.Display().Window(WizardRun::kTitle), window);
}

// Width and height are limited each on its own: 2000 x 300 becomes 1024 x 300 with the height
// kept, while 16384 x 16384 is cut to the screen in both.
INSTANTIATE_TEST_SUITE_P(Cases, WebViewSize,
                         ::testing::Values(SizeCase{"as_asked", 640, 480, json::array({640, 480})},
                                           SizeCase{"largest_taken", 16384, 16384, json::array({1024, 768})},
                                           SizeCase{"wider_than_the_monitor", 2000, 300, json::array({1024, 300})}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(AboutPanel, OpensFromThePage)
{
    VirtualLan lan(0);
    TestPages pages("window.addEventListener('load', () => FinderObj.orderFrontStandardAboutPanel_(null));");
    WizardRun wizard(lan, pages.Folder());
    std::optional<WindowGeometry> panel;
    // The panel is a window of its own, found by its title; it is asked for every 100 ms for up to
    // 10 s.
    for (int i = 0; i < 100 && !(panel = wizard.Display().Window("About Orvane Setup Wizard")); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(panel);
}

// The desktop matches the running window to its entry by the window's class.
TEST(Desktop, TheWindowsClassIsTheEntrysStartupWMClass)
{
    VirtualLan lan(0);
    TestPages pages("window.addEventListener('load', () => report('ready', {}));");
    WizardRun wizard(lan, pages.Folder());
    wizard.WaitForReport("ready");
    std::ifstream entry(WIZARD_DESKTOP_FILE);
    std::string line, startupClass;
    while (std::getline(entry, line)) {
        // rfind from position 0 matches only at the start of the line, so a comment or another key
        // that contains the name is passed over. The value is everything after the first equals
        // sign.
        if (line.rfind("StartupWMClass=", 0) == 0) startupClass = line.substr(line.find('=') + 1);
    }
    ASSERT_FALSE(startupClass.empty()) << "the entry names no window class";
    // The probe gets this environment in place of the test's own, so it looks at the wizard's Xvfb
    // and not at a desktop the test may have been started from.
    std::vector<std::string> environment = {"DISPLAY=" + wizard.Display().Name(), "PATH=/usr/bin:/bin"};
    const ProcessResult probe = RunCommand(Command({XPROBE, "class", WizardRun::kTitle}, {}, environment));
    ASSERT_EQ(probe.status, 0) << probe.out;
    // WM_CLASS: the instance, then the class.
    EXPECT_EQ(probe.out.substr(probe.out.find(' ') + 1), startupClass + "\n");
}

TEST(WebViewMenu, RightClickShowsNoContextMenu)
{
    VirtualLan lan(0);
    TestPages pages("window.addEventListener('load', () => report('ready', {}));");
    WizardRun wizard(lan, pages.Folder());
    wizard.WaitForReport("ready");
    const auto window = wizard.Display().Window(WizardRun::kTitle);
    ASSERT_TRUE(window);
    // A context menu would be one more mapped window, so the count before the click is what it is
    // compared with.
    const size_t before = wizard.Display().MappedWindows();
    wizard.Display().Xdotool(
        {"mousemove", std::to_string(window->x + 300), std::to_string(window->y + 300), "click", "3"});
    // That nothing appears cannot be waited for, so the menu is given time to open before the
    // windows are counted again.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(wizard.Display().MappedWindows(), before);
}

TEST(Bridge, OnlyTheWizardsOwnFramesSeeFinderObj)
{
    VirtualLan lan(0);
    // A web server in the finder host, as a camera's would be.
    const ScratchFolder scratch("wizard-site");
    // Each page of this server tries to close the wizard. If one of them ran in the web view and
    // saw FinderObj, the wizard would be gone before the reports below.
    const std::string& site = scratch.Path();
    for (const char* page : {"probe.html", "top.html", "popup.html", "camera.html"})
        std::ofstream(site + "/" + page) << "<script>FinderObj.CloseWizard()</script>";
    // It listens on the loopback address of the finder host, where the wizard runs too, so the
    // wizard could reach it if it tried.
    ChildProcess server = StartInFinderHost(
        lan, {"python3", "-m", "http.server", "8000", "--bind", "127.0.0.1", "--directory", site},
        site + "/log");

    // Four ways out to the web server are tried: a sub-frame, a pop-up, a link and a navigation of
    // the page itself. still_here is sent by a timer that dies with the page, so its arrival after
    // 1.5 s shows that the navigation at 300 ms did not take place.
    TestPages pages(R"(
        report('frame', describeFinderObj('main'));
        window.addEventListener('load', () => {
          for (const src of ['sub.html', 'http://127.0.0.1:8000/probe.html']) {
            const frame = document.createElement('iframe');
            frame.src = src;
            document.body.appendChild(frame);
          }
          window.open('http://127.0.0.1:8000/popup.html');
          document.getElementById('link').click();
          setTimeout(() => { location.href = 'http://127.0.0.1:8000/top.html'; }, 300);
          setTimeout(() => report('still_here', location.href), 1500);
        });)");
    WizardRun wizard(lan, pages.Folder());

    // In sorted order and compared whole, so a method added to FinderObj or taken away has to be
    // changed here too.
    const json methods = {"CloseWizard",
                          "FindCamera_",
                          "MoveCameraByDHCP_",
                          "MoveCamera_Address_Mask_Gateway_DNS_",
                          "OpenBrowser_",
                          "ProbeNetwork_",
                          "SearchAnyCamera",
                          "SearchCamera_",
                          "SetFirstPassword_Password_",
                          "SetWindowSizeWidth_Height_",
                          "VerifyCamera_User_Password_",
                          "orderFrontStandardAboutPanel_"};
    // What a frame of the wizard's own must see: the frozen FinderObj with functions only, and no
    // webkit object by which to get round it.
    const json own = {{"type", "object"},
                      {"webkit", "undefined"},
                      {"names", methods},
                      {"types", json(std::vector<std::string>(methods.size(), "function"))},
                      {"frozen", true}};
    json main = own, sub = own;
    main["frame"] = "main";
    sub["frame"] = "sub";
    EXPECT_EQ(wizard.WaitForReport("still_here"), "orvane://wizard/1_Install.html");
    std::vector<json> frames = wizard.Reports("frame");
    // The sub-frame loads on its own time, so the reports are put in order by name; "main" sorts
    // before "sub".
    std::sort(frames.begin(), frames.end(),
              [](const json& a, const json& b) { return a["frame"] < b["frame"]; });
    EXPECT_EQ(frames, (std::vector<json>{main, sub}));
    // Reports count among the opened URLs, so 2 + 1 + 1 make 4. A pop-up or navigation passed on
    // to the browser would make it more.
    EXPECT_EQ(wizard.OpenedURLs().size(), 4u) << "two frames, the camera link and still_here";
    EXPECT_EQ(wizard.WaitForURL("http://127.0.0.1:8000/"), "http://127.0.0.1:8000/camera.html");

    // Nothing of the web server reached the web view: not the sub-frame,
    // not the pop-up, not the navigation. The link went to the browser.
    const ProcessResult fetch = lan.exec("f", "python3 -c \"import urllib.request; "
                                              "urllib.request.urlopen('http://127.0.0.1:8000/probe.html')\"");
    // This fetch shows that the server was up and writes its requests to the log; without it, an
    // empty log could also mean a server that never started.
    ASSERT_EQ(fetch.status, 0) << fetch.out;
    // The server is ended before its log is read, so nothing is added during the count.
    server.Kill();
    std::ifstream log(site + "/log");
    std::string requests((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    size_t count = 0;
    // Each request is logged with its request line in quotes, so every "GET after a quotation mark
    // is one request. Moving on by one character keeps find from returning the same place again.
    for (size_t at = 0; (at = requests.find("\"GET ", at)) != std::string::npos; ++at) ++count;
    // The one request is the test's own fetch; any other would have come from the wizard.
    EXPECT_EQ(count, 1u) << requests;
}

// The wizard is started from a copy of the staged install, so it has to find its pages from where
// its executable is and not from a fixed path.
TEST(Install, FirstPageComesFromTheResourcesBesideTheExecutableEvenWithBlanksInThePath)
{
    VirtualLan lan(0);
    const ScratchFolder scratch("wizard-install");
    const fs::path app = fs::path(scratch.Path()) / "My Apps" / "Orvane Wizard";
    fs::create_directories(app);
    fs::copy(WIZARD_STAGE_DIR, app, fs::copy_options::recursive);
    // The copy shows the test pages in place of the real ones.
    const fs::path resources = app / WIZARD_RESOURCES_DIR;
    // The real pages have to go first: copying onto files of the same name without an overwrite
    // option is an error.
    fs::remove_all(resources);
    {
        // The test pages' own folder is needed only until it has been copied, so the object ends
        // with this block and the wizard shows the copy.
        TestPages pages("report('loaded', location.href);");
        fs::copy(pages.Folder(), resources, fs::copy_options::recursive);
    }
    WizardOptions options;
    // The executable is the one inside the copy, so the resources beside it are those just
    // replaced. Only the test pages send "loaded", which shows that they were the ones found.
    options.executable = (app / WIZARD_BIN_DIR / "orvane-wizard").string();
    WizardRun wizard(lan, "", options);
    EXPECT_EQ(wizard.WaitForReport("loaded"), "orvane://wizard/1_Install.html");
}

}  // namespace
