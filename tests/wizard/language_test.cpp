// The wizard in German (LANGUAGE=de): every page in each of its states and
// the native window show German texts and no English, the pages say they
// are German, and the longer words still fit.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "PageStates.h"
#include "VirtualLan.h"
#include "WizardRun.h"

using nlohmann::json;

namespace {

// Serves twice: as the wizard window's title and, after "Info zu ", as the about panel's.
const std::string kGermanTitle = "Orvane Einrichtungsassistent";

// The states a person would look at in pictures, in the order the scenario
// goes through them, with their names.
const std::vector<std::pair<int, std::string>> kShots = {
    {0, "de-3-move-choice"}, {1, "de-1-welcome"}, {2, "de-2-cameras"}, {10, "de-4-password"}, {12, "de-5-finish"}};

// Runs after kPageStates, whose names it uses. Each state is checked twice, as it first shows and
// again once showEverything has revealed its hidden parts; the layout is measured before that.
// SHOTS has to hold the same numbers as kShots: a state missing here never reports "ready", and an
// extra one waits for an F8 nobody sends. The listener goes after one keydown of any key, so F8
// must be the first key pressed. Words match whole, so "Foto" does not count as "to".
const char* const kScenario = R"js(
// What of English is left on the page: a text the catalog translates shown
// as it is, or a word no German text has. The cameras' own names and
// values are not the wizard's texts.
const ENGLISH_WORDS = new RegExp("\\b(" + ["the", "your", "and", "to", "of", "is", "for", "with", "this", "camera",
  "cameras", "network", "found", "search", "address", "password", "open", "move", "back", "cancel", "finish", "next",
  "again", "not", "please"].join("|") + ")\\b", "i");
const cameraNames = () => [BOXED.name].concat(typeof found === "object" ? found.map((camera) => camera.name) : []);
const english = () => checks.readable(".name, bdi, dd:not(.flag)").filter((text) => {
  if (Object.prototype.hasOwnProperty.call(PAGE_TEXTS.messages, text) && PAGE_TEXTS.messages[text] !== text)
    return true;
  // A label that names the camera: the name left out.
  const wizardsOwn = cameraNames().reduce((rest, name) => rest.split(name).join(""), text);
  return ENGLISH_WORDS.test(wizardsOwn);
});
const SHOTS = [0, 1, 2, 10, 12];
inState(() => {
  const shown = english();
  const layout = checks.layout();
  const onwards = () => {
    checks.showEverything();
    report("german", { state, language: document.documentElement.lang, shown, layout, hidden: english() });
    if (state + 1 < STATES.length) go(state + 1);
    else wizard.about();
  };
  if (!SHOTS.includes(state)) {
    onwards();
    return;
  }
  // The picture first, of the state as it shows; on once the test has it.
  document.addEventListener("keydown", (event) => { if (event.key === "F8") onwards(); }, { once: true });
  report("ready", state);
});
)js";

TEST(Language, GermanPagesAndWindowShowNoEnglish)
{
    VirtualLan lan(0);
    RealPages pages(std::string(kPageStates) + kScenario);
    WizardOptions options;
    options.environment = {"LANGUAGE=de"};
    options.windowTitle = kGermanTitle;
    WizardRun wizard(lan, pages.Folder(), options);
    const Person person(wizard);
    person.FindWindow();

    // The page passes the states between two pictures by itself, so the 20 seconds for state 10
    // also cover states 3 to 9.
    for (const auto& [state, name] : kShots) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        bool ready = false;
        while (!ready && std::chrono::steady_clock::now() < deadline) {
            // Reports of earlier states stay in the list, so the number has to match, not just the
            // arrival of a report.
            for (const json& report : wizard.Reports("ready")) ready = ready || report == state;
            if (!ready) std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(ready) << "state " << state;
        // The picture comes before F8, which reveals the hidden parts and moves the page on.
        person.Shot(name);
        person.Keys({"F8"});
    }
    std::optional<WindowGeometry> about;
    // Waits up to about ten seconds; the panel is asked for only after the last state has
    // reported.
    for (int i = 0; i < 100 && !(about = wizard.Display().Window("Info zu " + kGermanTitle)); ++i)
        std::this_thread::sleep_for(100ms);
    // Not fatal, so the pages' reports are still checked when no panel appears.
    EXPECT_TRUE(about) << "the about panel, in German";
    person.Shot("de-6-about", "Info zu " + kGermanTitle);

    const std::vector<json> states = wizard.Reports("german");
    // Fatal, because the loop below would pass unnoticed on an empty or short list.
    ASSERT_EQ(states.size(), 14u);
    for (const json& state : states) {
        EXPECT_EQ(state.at("language"), "de") << "state " << state.at("state");
        // Comparing with an empty array makes a failure print the offending texts.
        EXPECT_EQ(state.at("shown"), json::array()) << "state " << state.at("state");
        EXPECT_EQ(state.at("layout"), json::array()) << "state " << state.at("state") << ": the longer words fit too";
        EXPECT_EQ(state.at("hidden"), json::array()) << "state " << state.at("state") << ", its hidden parts";
    }
}

}  // namespace
