// The real pages, driven from the keyboard as a person would, with cameras
// of two models on the LAN. Each screen is kept as a PNG in the build tree
// (SCREENSHOT_DIR) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "VirtualLan.h"
#include "WizardRun.h"

namespace fs = std::filesystem;

namespace {

class Screens {
public:
    explicit Screens(const WizardRun& wizard) : wizard(wizard) { fs::create_directories(SCREENSHOT_DIR); }

    void Shot(const std::string& name, const std::string& window = WizardRun::kTitle) const
    {
        wizard.Display().Screenshot(std::string(SCREENSHOT_DIR) + "/" + name + ".png", window);
    }
    void Keys(std::initializer_list<std::string> keys) const
    {
        std::vector<std::string> args = {"key", "--delay", "80"};
        args.insert(args.end(), keys);
        wizard.Display().Xdotool(args);
    }
    void Type(const std::string& text) const { wizard.Display().Xdotool({"type", "--delay", "40", text}); }

private:
    const WizardRun& wizard;
};

void Pause(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}

TEST(Flow, FindTheCameraAndOpenItsWebPageFromTheKeyboard)
{
    VirtualLan lan(1);
    lan.startCamsim(1, R"({"cameras": [
        {"mac": "00:00:5e:00:53:01", "model": "QV-100", "name": "Front door", "ip": "192.0.2.11", "flags1": 2},
        {"mac": "00:00:5e:00:53:02", "model": "QV-200", "name": "Garden", "ip": "192.0.2.21"},
        {"mac": "00:00:5e:00:53:03", "model": "QV-100", "name": "Hallway", "ip": "192.0.2.12", "webPort": 8080,
         "faults": {"discovery": {"delayMs": 200}}}]})");
    WizardRun wizard(lan, "");  // the wizard's own pages
    const Screens screens(wizard);

    std::optional<WindowGeometry> window;
    for (int i = 0; i < 100 && !(window = wizard.Display().Window(WizardRun::kTitle)); ++i) Pause(100ms);
    ASSERT_TRUE(window) << "no wizard window";
    // Keys go to the window under the pointer: the header bar's.
    wizard.Display().Xdotool(
        {"mousemove", std::to_string(window->x + window->width / 2), std::to_string(window->y + 12)});
    Pause(5s);  // the first page's web process starts
    screens.Shot("1-welcome");

    screens.Keys({"Return"});  // Next
    Pause(1500ms);
    screens.Shot("2-find");

    screens.Keys({"Return"});  // search for the model proposed
    Pause(1500ms);
    screens.Shot("3-searching");
    // The search takes 3 s and a refresh per camera; a loaded machine
    // takes longer, and a key pressed too early would search again.
    Pause(7s);
    screens.Shot("4-cameras-found");

    screens.Keys({"Return"});  // the first camera's web page
    EXPECT_EQ(wizard.WaitForURL("http://192.0.2."), "http://192.0.2.11/");
    Pause(500ms);
    screens.Shot("5-web-page-opened");

    screens.Keys({"Return"});  // Finish
    Pause(1500ms);
    screens.Shot("6-finish");

    screens.Keys({"shift+Tab", "Return"});  // Find another camera
    Pause(1500ms);
    screens.Type("QV-999");
    screens.Keys({"Return"});
    Pause(8s);
    screens.Shot("7-nothing-found");

    screens.Keys({"F10"});
    Pause(800ms);
    screens.Shot("8-menu");
    screens.Keys({"Return"});  // About
    Pause(1500ms);
    screens.Shot("9-about", "About Orvane Setup Wizard");

    EXPECT_EQ(wizard.OpenedURLs(), std::vector<std::string>{"http://192.0.2.11/"});
}

}  // namespace
