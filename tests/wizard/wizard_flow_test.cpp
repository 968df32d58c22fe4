// The real pages, driven from the keyboard as a person would, with cameras
// of two models on the LAN. Each screen is checked for what it must show
// (its page, its headings, its buttons and which has the focus, the cameras
// listed) and kept as a PNG in the build tree (SCREENSHOT_DIR) for a person
// to look at.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "VirtualLan.h"
#include "WizardRun.h"

using nlohmann::json;

namespace {

using Texts = std::vector<std::string>;

// The whole file name must match, without a query.
bool OnPage(const json& screen, const std::string& page)
{
    return screen.at("page") == page;
}

// A camera as a screen report lists it when it can be reached and has a password: no reason given
// and not marked as factory-new. The whole object is compared, so a camera in another state does
// not match.
json Camera(const std::string& name, const std::string& ip, const std::string& action = "Open web page")
{
    return {{"name", name}, {"title", name}, {"ip", ip}, {"reason", ""}, {"factory", false}, {"action", action}};
}

// One long walk in which each step starts where the last one ended. Keys go to whatever has the
// focus, so each key press waits for a screen that shows the expected state first.
TEST(Flow, FindTheCameraAndOpenItsWebPageFromTheKeyboard)
{
    // Two of the three cameras are of the model searched for. Hallway's answer is held back 200
    // ms, so it comes after Front door's and the order of the list is fixed.
    VirtualLan lan(1);
    // Each has a password of its own already.
    lan.startCamsim(1, R"({"defaults": {"password": "site-password"}, "cameras": [
        {"mac": "00:00:5e:00:53:01", "model": "QV-100", "name": "Front door", "ip": "192.0.2.11", "flags1": 2},
        {"mac": "00:00:5e:00:53:02", "model": "QV-200", "name": "Garden", "ip": "192.0.2.21"},
        {"mac": "00:00:5e:00:53:03", "model": "QV-100", "name": "Hallway", "ip": "192.0.2.12", "webPort": 8080,
         "faults": {"discovery": {"delayMs": 200}}}]})");
    RealPages pages;  // the wizard's own, watched
    // Declared after the LAN and the pages it uses, so it is destroyed before them.
    WizardRun wizard(lan, pages.Folder());
    const Person person(wizard);
    person.FindWindow();

    const json welcome = wizard.WaitForScreen(
        "is the welcome page", [](const json& s) { return OnPage(s, "1_Install.html") && FocusedButton(s) == "Next"; },
        20s);
    EXPECT_TRUE(Shows(welcome, "Set up your camera"));
    EXPECT_EQ(Buttons(welcome), (Texts{"About", "Cancel", "Next"}));
    person.Shot("1-welcome");

    person.Keys({"Return"});  // Next
    const json find = wizard.WaitForScreen("is the search page", [](const json& s) {
        return OnPage(s, "2_Search.html") && !s.at("fields").empty() && s.at("fields")[0].at("focused") == true;
    });
    // The model is already filled in, so Return alone starts a search and nothing is typed here.
    EXPECT_EQ(find.at("fields")[0].at("value"), "QV-100");
    EXPECT_EQ(Buttons(find), (Texts{"About", "Search", "Back", "Cancel", "Finish"}));
    person.Shot("2-find");

    person.Keys({"Return"});  // search for the model proposed
    wizard.WaitForScreen("is searching",
                         [](const json& s) { return Shows(s, "Looking for QV-100 cameras on your network…"); });
    person.Shot("3-searching");
    const json found = wizard.WaitForScreen(
        "lists the cameras", [](const json& s) { return Shows(s, "2 cameras found"); }, 20s);
    EXPECT_EQ(found.at("cameras"), json::array({Camera("Front door", "192.0.2.11"), Camera("Hallway", "192.0.2.12")}));
    EXPECT_EQ(FocusedButton(found), "Open web page");
    person.Shot("4-cameras-found");

    person.Keys({"Return"});  // the first camera's web page
    // The prefix fits both cameras found, so it is the comparison with the full address that shows
    // the first one was opened. On the default port the address has no port in it.
    EXPECT_EQ(wizard.WaitForURL("http://192.0.2."), "http://192.0.2.11/");
    const json opened = wizard.WaitForScreen(
        "says the page opened", [](const json& s) { return Shows(s, "Opened in your browser"); });
    // The focus has moved from the camera's button to Finish; the next Return would otherwise open
    // the web page again.
    EXPECT_EQ(FocusedButton(opened), "Finish");
    for (const json& button : opened.at("buttons")) {
        if (button.at("text") == "Finish") {
            EXPECT_TRUE(button.at("primary")) << "Finish is the way on now";
        }
    }
    person.Shot("5-web-page-opened");

    person.Keys({"Return"});  // Finish
    const json finish = wizard.WaitForScreen(
        "is the last page", [](const json& s) { return OnPage(s, "3_Finish.html") && FocusedButton(s) == "Close"; });
    EXPECT_TRUE(Shows(finish, "Continue in your browser"));
    EXPECT_EQ(Buttons(finish), (Texts{"About", "Find another camera", "Close"}));
    person.Shot("6-finish");

    // The focus is on Close, and Find another camera is the button before it, so one step back
    // reaches it.
    person.Keys({"shift+Tab", "Return"});  // Find another camera
    wizard.WaitForScreen("is the search page again", [](const json& s) {
        return OnPage(s, "2_Search.html") && !s.at("fields").empty() && s.at("fields")[0].at("focused") == true;
    });
    person.Type("QV-999");
    person.Keys({"Return"});
    const json nothing = wizard.WaitForScreen(
        "says nothing was found", [](const json& s) { return Shows(s, "No QV-999 camera found"); }, 20s);
    EXPECT_EQ(FocusedButton(nothing), "Search again");
    EXPECT_EQ(nothing.at("cameras"), json::array());
    EXPECT_TRUE(Shows(nothing, "Is the model exactly as on the camera's label?"));
    person.Shot("7-nothing-found");

    // The menu is recognised only as one more mapped window, so the count has to be taken before
    // F10.
    const size_t windows = wizard.Display().MappedWindows();
    person.Keys({"F10"});
    for (int i = 0; i < 50 && wizard.Display().MappedWindows() == windows; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(wizard.Display().MappedWindows(), windows + 1) << "the menu";
    person.Shot("8-menu");
    person.Keys({"Return"});  // About
    std::optional<WindowGeometry> about;
    // Asks every 100 ms for up to 5 s. The assignment in the condition keeps the geometry that
    // ended the loop for the check below.
    for (int i = 0; i < 50 && !(about = wizard.Display().Window("About Orvane Setup Wizard")); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(about) << "the about panel";
    person.Shot("9-about", "About Orvane Setup Wizard");

    // Covers the whole walk: of all the Returns pressed, only the one on the camera opened
    // something.
    EXPECT_EQ(wizard.BrowserURLs(), std::vector<std::string>{"http://192.0.2.11/"});
}

}  // namespace
