// The wizard's own pages in each of their states, put there by a script of
// the test's (the page's own functions called as the wizard would call
// them), in the real window: that each fits the window at its first size
// and at the least the window can be made, that every text stands out
// enough from what it stands on, and what the pages say to a screen
// reader about their errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageStates.h"
#include "VirtualLan.h"
#include "WizardRun.h"

using nlohmann::json;

namespace {

TEST(Pages, FitTheWindowAtItsFirstSizeAndAtTheLeastItCanBeMade)
{
    VirtualLan lan(0);
    RealPages pages(std::string(kPageStates) + R"js(
inState(() => {
  report("layout", { state, width: innerWidth, height: innerHeight, problems: checks.layout() });
  // The test makes the window as small as it goes.
  if (state === 0) checks.when(() => innerWidth < 700, () => go(1));
  else if (state + 1 < STATES.length) go(state + 1);
  else report("done", {});
});
)js");
    WizardOptions options;
    options.windowManager = true;  // which keeps windows no smaller than they say they can be
    WizardRun wizard(lan, pages.Folder(), options);
    const Person person(wizard);
    person.FindWindow();

    // At its first size, the move's choice with the DHCP option and an
    // address error shown: every control above the footer.
    const json first = wizard.WaitForReport("layout", 20s);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first.at("state"), 0);
    EXPECT_EQ(first.at("width"), 750);  // 760 less the window's edges
    EXPECT_EQ(first.at("problems"), json::array());
    person.Shot("move-choice-error-760x560");

    // Asked to be 480 x 360, as small as a person could drag it.
    wizard.Display().Xdotool({"search", "--name", std::string("^") + WizardRun::kTitle + "$", "windowsize", "%@",
                              "480", "360"});
    wizard.WaitForReport("done", 60s);
    const std::optional<WindowGeometry> window = wizard.Display().Window(WizardRun::kTitle);
    ASSERT_TRUE(window);
    EXPECT_GE(window->width, 640);
    EXPECT_GE(window->height, 480);
    const std::vector<json> layouts = wizard.Reports("layout");
    ASSERT_EQ(layouts.size(), 14u);
    for (size_t i = 1; i < layouts.size(); ++i) {
        const json& layout = layouts[i];
        EXPECT_EQ(layout.at("state"), i);
        EXPECT_EQ(layout.at("width"), 640) << "state " << i;
        EXPECT_EQ(layout.at("height"), 434) << "state " << i;
        EXPECT_EQ(layout.at("problems"), json::array()) << "state " << i;
    }
}

// Every text of every state, hidden ones shown too, against its own
// background; and each error a screen reader hears when it comes, and
// again on the field it is about.
TEST(Pages, TieTheirErrorsToTheirFieldsAndShowEveryTextClearly)
{
    VirtualLan lan(0);
    RealPages pages(std::string(kPageStates) + R"js(
const TIES = {
  0: [["choice-error", ["address", "mask", "gateway", "dns"]]],
  6: [["sign-in-error", ["user", "password"]]],
  10: [["password-error", ["new-password", "repeat-password"]]],
};
inState(() => {
  const ties = (TIES[state] || []).map(([error, fields]) => Object.assign({ error }, checks.errorTies(error, fields)));
  const failedPanel = document.getElementById("failed");
  const announced = failedPanel ? failedPanel.getAttribute("role") === "alert" : true;
  checks.showEverything();
  report("read", { state, ties, announced, contrast: checks.contrast() });
  if (state + 1 < STATES.length) go(state + 1);
  else report("done", {});
});
)js");
    WizardRun wizard(lan, pages.Folder());
    wizard.WaitForReport("done", 60s);
    const std::vector<json> reads = wizard.Reports("read");
    ASSERT_EQ(reads.size(), 14u);
    for (const json& read : reads) {
        EXPECT_EQ(read.at("contrast"), json::array()) << "state " << read.at("state");
        EXPECT_TRUE(read.at("announced")) << "state " << read.at("state");
    }
    // The error a state shows: announced, tied to each of its fields, and the
    // field it is about marked as wrong.
    const auto tie = [](const std::string& error, const std::vector<std::pair<std::string, bool>>& fields) {
        json tied = {{"error", error}, {"live", true}, {"shown", true}, {"fields", json::array()}};
        for (const auto& [id, invalid] : fields)
            tied["fields"].push_back({{"id", id}, {"describedBy", true}, {"invalid", invalid}});
        return json::array({tied});
    };
    EXPECT_EQ(reads[0].at("ties"),
              tie("choice-error", {{"address", true}, {"mask", false}, {"gateway", false}, {"dns", false}}));
    EXPECT_EQ(reads[6].at("ties"), tie("sign-in-error", {{"user", false}, {"password", true}}));
    EXPECT_EQ(reads[10].at("ties"), tie("password-error", {{"new-password", true}, {"repeat-password", true}}));
}

// What the pages say after a move, and during the camera's restart.
TEST(Pages, SayWhereTheCameraIsAfterAMoveAndWhatComesNext)
{
    VirtualLan lan(0);
    RealPages pages(std::string(kPageStates) + R"js(
inState(() => {
  report("texts", { state, texts: checks.readable(),
                    buttons: [...document.querySelectorAll("button")].filter((b) => b.getClientRects().length)
                               .map((b) => b.textContent.trim()) });
  if (state + 1 < STATES.length) go(state + 1);
  else report("done", {});
});
)js");
    WizardRun wizard(lan, pages.Folder());
    wizard.WaitForReport("done", 60s);
    const std::vector<json> states = wizard.Reports("texts");
    ASSERT_EQ(states.size(), 14u);
    const auto shows = [&](size_t state, const std::string& text) {
        for (const json& shown : states[state].at("texts")) {
            if (shown == text) return true;
        }
        return false;
    };
    using Texts = std::vector<std::string>;
    // The restart: what it waits for, where the camera comes back; and
    // leaving then says so again before the wizard closes.
    EXPECT_TRUE(shows(7, "The camera needs about 600 seconds to start again; then the wizard looks for it on your "
                         "network."));
    EXPECT_TRUE(shows(7, "Its new settings are saved: it comes back at"));
    EXPECT_TRUE(shows(7, "192.0.2.2"));
    EXPECT_TRUE(shows(7, "Close the wizard?"));
    EXPECT_TRUE(shows(7, "Fresh from the box"));
    EXPECT_TRUE(shows(7, "keeps its new settings whatever the wizard does."));
    EXPECT_EQ(states[7].at("buttons"),
              (Texts{"About", "Keep waiting", "Close the wizard", "Back to the camera list", "Cancel"}));
    // Back to the list during the restart: where the camera will be.
    EXPECT_TRUE(shows(5, "is restarting with its new settings")) << states[5].dump(2);
    EXPECT_TRUE(shows(5, "It comes back at")) << states[5].dump(2);
    // Moved: on to its page, to the list, or the end; nothing to cancel.
    EXPECT_EQ(states[8].at("buttons"), (Texts{"About", "Open web page", "Back to the camera list", "Finish"}));
    // The end after a DHCP move: the address may change, and the hardware
    // address to reserve one for.
    EXPECT_FALSE(shows(12, "Bookmark the page: it is where you reach the camera from now on."));
    EXPECT_TRUE(shows(12, "00:00:5E:00:53:04")) << states[12].dump(2);
    EXPECT_TRUE(shows(12, "Sign in on the camera's web page that opened in your browser."));
    // The end with nothing opened: no page to sign in on.
    EXPECT_FALSE(shows(13, "Sign in on the camera's web page that opened in your browser."));
    EXPECT_TRUE(shows(13, "Go back to the camera list, choose Open web page next to your camera, and sign in on the "
                          "page that opens in your browser."));
    EXPECT_TRUE(shows(13, "Bookmark the page: it is where you reach the camera from now on."));
}

}  // namespace
