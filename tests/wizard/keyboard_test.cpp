// The whole window from the keyboard: Tab and Shift+Tab go through every
// control of the page and of the header bar (the menu and the window
// buttons) and round again, with the focus shown at every stop, and the
// keys act where it is; with no window manager and with one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "VirtualLan.h"
#include "WizardRun.h"

using nlohmann::json;

namespace {

// The header bar's rows in the window's picture.
constexpr int kHeaderRows = 46;

// Where the focus stops, as the test sees it: a control of the page (its
// text, or # and a field's id), or a control of the header bar, where its
// ring shows: the middle of the picture's change there.
struct Stop {
    std::string page;
    int headerX = -1;
};

class KeyboardPerson {
public:
    KeyboardPerson(const WizardRun& wizard, const std::string& scratch) : wizard(wizard), person(wizard),
                                                                         scratch(scratch)
    {
    }

    void Start() { person.FindWindow(); }
    void Keys(std::initializer_list<std::string> keys) const { person.Keys(keys); }

    // Waits for a screen of `page` with the focus on `control`, shown.
    void ExpectPageFocus(const std::string& page, const std::string& control)
    {
        const json screen = wizard.WaitForScreen("has the focus on " + control + " of " + page, [&](const json& s) {
            return s.at("page") == page && s.at("focus").at("page") == true && s.at("focus").at("on") == control;
        });
        if (!screen.is_object()) return;
        EXPECT_EQ(screen.at("focus").at("shown"), true) << control << " has the focus, unseen";
        // Nothing of the page's is lit in the header bar now.
        baseline = Shoot("baseline");
        lastHeaderShot.clear();
    }

    // Presses `key` and reports where the focus went.
    Stop Press(const std::string& key)
    {
        const size_t screens = wizard.Reports("screen").size();
        person.Keys({key});
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        do {
            std::this_thread::sleep_for(100ms);
            const std::vector<json> reports = wizard.Reports("screen");
            const json& last = reports.back();
            if (last.at("focus").at("page") == true && last.at("focus").at("on") != "") {
                if (reports.size() > screens || !lastHeaderShot.empty()) {
                    EXPECT_EQ(last.at("focus").at("shown"), true) << last.dump();
                    lastHeaderShot.clear();
                    baseline = Shoot("baseline");
                    return {last.at("focus").at("on").get<std::string>()};
                }
                continue;
            }
            if (last.at("focus").at("page") == true) continue;  // the page with nothing focused on it
            // The page has let the focus go: a ring in the header bar, once
            // it has stopped moving there (GTK fades rings in and out).
            const std::string shot = SettledShot();
            const std::string box = Run({XPROBE, "changed", baseline, shot, "0", std::to_string(kHeaderRows)});
            int x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(box.c_str(), "%d %d %d %d", &x, &y, &w, &h) != 4) continue;
            if (!lastHeaderShot.empty() &&
                Run({XPROBE, "changed", lastHeaderShot, shot, "0", std::to_string(kHeaderRows)}) == "none\n")
                continue;  // the ring has not moved yet
            lastHeaderShot = Shoot("header");
            return {"", x + w / 2};
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "after " << key << " the focus is nowhere to be seen; the last screen:\n"
                      << wizard.Reports("screen").back().dump(2);
        return {};
    }

private:
    std::string SettledShot() const
    {
        std::string before = Shoot("settling");
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(60ms);
            const std::string now = Shoot("now");
            if (Run({XPROBE, "changed", before, now, "0", std::to_string(kHeaderRows)}) == "none\n") break;
            std::rename(now.c_str(), before.c_str());
        }
        return Shoot("now");
    }

    std::string Shoot(const std::string& name) const
    {
        const std::string file = scratch + "/" + name + ".png";
        wizard.Display().Screenshot(file, wizard.Title());
        return file;
    }

    std::string Run(const std::vector<std::string>& args) const
    {
        std::vector<std::string> environment = {"DISPLAY=" + wizard.Display().Name(), "PATH=/usr/bin:/bin"};
        return RunCommand(Command(args, {}, environment)).out;
    }

    const WizardRun& wizard;
    Person person;
    std::string scratch;
    std::string baseline;
    std::string lastHeaderShot;
};

class Keyboard : public ::testing::TestWithParam<bool> {};

TEST_P(Keyboard, TabAndShiftTabGoRoundEveryControlOfTheWindow)
{
    VirtualLan lan(0);
    RealPages pages;
    WizardOptions options;
    options.windowManager = GetParam();
    WizardRun wizard(lan, pages.Folder(), options);
    const ScratchFolder scratch("wizard-keyboard");
    KeyboardPerson person(wizard, scratch.Path());
    person.Start();

    // The welcome page opens with the focus on Next. Round once forwards:
    // the header bar's four controls from left to right, then the page's.
    person.ExpectPageFocus("1_Install.html", "Next");
    std::vector<int> header;
    for (int i = 0; i < 4; ++i) {
        const Stop stop = person.Press("Tab");
        EXPECT_EQ(stop.page, "") << "Tab " << i + 1 << " stays in the page";
        header.push_back(stop.headerX);
    }
    for (size_t i = 1; i < header.size(); ++i) EXPECT_GT(header[i], header[i - 1]) << "header stop " << i;
    for (const char* control : {"About", "Cancel", "Next"}) EXPECT_EQ(person.Press("Tab").page, control);

    // And backwards, through the same stops.
    for (const char* control : {"Cancel", "About"}) EXPECT_EQ(person.Press("shift+Tab").page, control);
    for (int i = 3; i >= 0; --i) {
        const Stop stop = person.Press("shift+Tab");
        EXPECT_EQ(stop.page, "");
        EXPECT_NEAR(stop.headerX, header[size_t(i)], 4) << "header stop " << i;
    }

    // On the menu button Return opens the menu; Escape closes it, and the
    // focus is where it was.
    const size_t windows = wizard.Display().MappedWindows();
    person.Keys({"Return"});
    for (int i = 0; i < 50 && wizard.Display().MappedWindows() == windows; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(wizard.Display().MappedWindows(), windows + 1) << "the menu";
    person.Keys({"Escape"});
    for (int i = 0; i < 50 && wizard.Display().MappedWindows() != windows; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(person.Press("shift+Tab").page, "Next");
    person.Keys({"Return"});

    // The search page: Tab past its last button leaves for the header bar
    // and Shift+Tab comes back.
    person.ExpectPageFocus("2_Search.html", "#model");
    for (const char* control : {"#any-model", "Search", "Back", "Cancel", "Finish"})
        EXPECT_EQ(person.Press("Tab").page, control);
    const Stop past = person.Press("Tab");
    EXPECT_EQ(past.page, "");
    EXPECT_NEAR(past.headerX, header[0], 4);
    EXPECT_EQ(person.Press("shift+Tab").page, "Finish");
    // Space and Return still act on the page's controls.
    person.Keys({"shift+Tab", "shift+Tab", "space"});  // Back
    person.ExpectPageFocus("1_Install.html", "Next");
}

INSTANTIATE_TEST_SUITE_P(WindowManager, Keyboard, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "twm" : "none"; });

}  // namespace
