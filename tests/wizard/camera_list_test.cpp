// Thirty cameras on the LAN, the real search page and its list: the cameras
// to move first and a line that leads to them, the model searched for or
// any model, sorting, filtering, the search and the count in view over the
// list, the cameras still on their factory password marked, and names in
// another script shown as they are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "VirtualLan.h"
#include "WizardRun.h"

using nlohmann::json;
using Texts = std::vector<std::string>;

namespace {

constexpr int kCameras = 30;
// The 21st and the 23rd to answer are on another network.
constexpr int kFarOne = 20, kFarTwo = 22;
// Still on their factory password: one this host reaches, one to move.
constexpr int kFactoryNear = 9, kFactoryFar = 22;
constexpr int kHebrew = 5;
const std::string kHebrewName = "מצלמה 2 Lobby";

std::string Mac(int i, const char* separator)
{
    char last[3];
    std::snprintf(last, sizeof last, "%02X", i + 1);
    return std::string("00") + separator + "00" + separator + "5E" + separator + "00" + separator + "53" +
           separator + last;
}

std::string Name(int i)
{
    if (i == kHebrew) return kHebrewName;
    char name[16];
    std::snprintf(name, sizeof name, "Cam %d", (i * 7) % kCameras + 1);
    return name;
}

std::string Ip(int i)
{
    return i == kFarOne || i == kFarTwo ? "203.0.113." + std::to_string(50 + i) : "192.0.2." + std::to_string(129 - i);
}

std::string Model(int i)
{
    return i % 4 == 3 ? "QV-200" : "QV-100";
}

json Cameras()
{
    json cameras = json::array();
    for (int i = 0; i < kCameras; ++i) {
        cameras.push_back({{"mac", Mac(i, ":")},
                           {"model", Model(i)},
                           {"name", Name(i)},
                           {"ip", Ip(i)},
                           {"password", i == kFactoryNear || i == kFactoryFar ? "" : "site-password"},
                           // Each answers after the one before.
                           {"faults", {{"discovery", {{"delayMs", 15 * i}}}}}});
    }
    return cameras;
}

// A row as the page reports it.
json Row(int i)
{
    const bool far = i == kFarOne || i == kFarTwo;
    return {{"name", Name(i)},
            {"model", Model(i)},
            {"ip", Ip(i)},
            {"toMove", far},
            {"factory", i == kFactoryNear || i == kFactoryFar}};
}

const char* const kScenario = R"js(
"use strict";
const rows = () => [...document.querySelectorAll("li.camera")].map((row) => ({
  name: row.querySelector(".name").textContent,
  model: row.querySelector(".model").textContent,
  ip: row.querySelector(".ip").textContent,
  toMove: !row.querySelector(".reason").hidden,
  factory: !row.querySelector(".factory").hidden,
}));
const list = () => ({ title: element("found-title").textContent,
                      toMove: element("to-move").hidden ? "" : element("to-move").textContent, rows: rows() });
// Searched, and every camera asked about its password.
const listed = () => !searching && found.length > 0 && found.every((camera) => camera.checked);
// Whole on the screen, nothing over it.
const inView = (node) => {
  const r = node.getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return r.top >= 0 && r.bottom <= document.querySelector("footer").getBoundingClientRect().top &&
         (hit === node || node.contains(hit));
};

document.addEventListener("DOMContentLoaded", () => {
  if (location.pathname.endsWith("2_Move.html")) {
    report("move", { title: checks.wordsLeftToRight(element("title").querySelector("bdi"),
                                                    ["מצלמה", "2", "Lobby"]) });
    return;
  }
  if (!location.pathname.endsWith("2_Search.html")) return;
  startSearch();
  checks.when(listed, () => {
    report("model", list());
    element("any-model").click();
    startSearch();
    checks.when(listed, () => {
      report("any", list());
      // On once the test has its picture.
      document.addEventListener("keydown", (event) => { if (event.key === "F8") onwards(); }, { once: true });
    });
  });
});

function onwards() {
      const sorted = {};
      for (const order of ["name", "address", "move"]) {
        element("sort").value = order;
        element("sort").dispatchEvent(new Event("change"));
        sorted[order] = rows().map((row) => row.name);
      }
      element("filter").value = "LOBBY";
      element("filter").dispatchEvent(new Event("input"));
      const filtered = list();
      element("filter").value = "";
      element("filter").dispatchEvent(new Event("input"));
      const content = document.querySelector(".content");
      content.scrollTop = content.scrollHeight;
      setTimeout(() => {
        const scrolled = { down: content.scrollTop > 0, model: inView(element("model")),
                           count: inView(element("found-title")) };
        element("filter").value = "Cam 1";
        element("filter").dispatchEvent(new Event("input"));
        element("to-move").click();
        setTimeout(() => {
          const focused = document.activeElement.closest("li.camera");
          const name = [...document.querySelectorAll("li.camera .name")]
            .find((n) => n.textContent.includes("מצלמה"));
          report("tools", { sorted, filtered, scrolled,
                            jumped: { to: focused ? focused.querySelector(".name").textContent : "",
                                      seen: focused ? inView(focused) : false, filter: element("filter").value },
                            hebrew: checks.wordsLeftToRight(name, ["מצלמה", "2", "Lobby"]) });
          // The move page names the camera in a sentence.
          location.href = "2_Move.html?" + new URLSearchParams({ mac: "00005E005306", name: "מצלמה 2 Lobby",
                                                                 ip: "203.0.113.9", reason: "other-network" });
        }, 300);
      }, 300);
}
)js";

TEST(CameraList, ThirtyCamerasTheOnesToMoveFirstSortedFilteredAndTheSearchInView)
{
    VirtualLan lan(1);
    lan.startCamsim(1, json{{"cameras", Cameras()}}.dump());
    RealPages pages(kScenario, "2_Search.html");
    WizardRun wizard(lan, pages.Folder());
    const Person person(wizard);
    person.FindWindow();

    // QV-100: the two to move first, then the others in the order they
    // answered; the two on their factory password marked.
    const json model = wizard.WaitForReport("model", 30s);
    ASSERT_TRUE(model.is_object());
    json expected = json::array({Row(kFarOne), Row(kFarTwo)});
    for (int i = 0; i < kCameras; ++i) {
        if (Model(i) == "QV-100" && i != kFarOne && i != kFarTwo) expected.push_back(Row(i));
    }
    EXPECT_EQ(model.at("rows"), expected);
    EXPECT_EQ(model.at("title"), std::to_string(expected.size()) + " cameras found");
    EXPECT_EQ(model.at("toMove"), "2 cameras need to be moved to your network");

    // Any model: all thirty.
    const json any = wizard.WaitForReport("any", 30s);
    ASSERT_TRUE(any.is_object());
    EXPECT_EQ(any.at("title"), "30 cameras found");
    ASSERT_EQ(any.at("rows").size(), 30u);
    EXPECT_EQ(any.at("rows")[0], Row(kFarOne));
    EXPECT_EQ(any.at("rows")[1], Row(kFarTwo));
    EXPECT_EQ(any.at("rows")[2], Row(0));
    EXPECT_EQ(any.at("rows")[5], Row(3)) << "a QV-200";
    person.Shot("list-30-cameras");
    person.Keys({"F8"});

    const json tools = wizard.WaitForReport("tools", 20s);
    ASSERT_TRUE(tools.is_object());
    // By name (numbers as numbers: Cam 2 before Cam 10), by address, and
    // those to move first again.
    Texts byName, byAddress;
    std::vector<int> all(kCameras);
    for (int i = 0; i < kCameras; ++i) all[size_t(i)] = i;
    const auto number = [](int i) { return i == kHebrew ? 1000 : (i * 7) % kCameras + 1; };
    std::sort(all.begin(), all.end(), [&](int a, int b) { return number(a) < number(b); });
    for (int i : all) byName.push_back(Name(i));
    // 192.0.2.100 to 192.0.2.129 in reverse order of answers, then the two
    // on 203.0.113.0/24.
    for (int i = kCameras - 1; i >= 0; --i) {
        if (i != kFarOne && i != kFarTwo) byAddress.push_back(Name(i));
    }
    byAddress.insert(byAddress.end(), {Name(kFarOne), Name(kFarTwo)});
    EXPECT_EQ(tools.at("sorted").at("name"), json(byName));
    EXPECT_EQ(tools.at("sorted").at("address"), json(byAddress));
    EXPECT_EQ(tools.at("sorted").at("move")[0], Name(kFarOne));
    // The filter, whatever its case.
    EXPECT_EQ(tools.at("filtered").at("rows"), json::array({Row(kHebrew)}));
    EXPECT_EQ(tools.at("filtered").at("title"), "1 of 30 cameras shown");
    // At the list's end, the search and the count are still in view.
    EXPECT_EQ(tools.at("scrolled"), (json{{"down", true}, {"model", true}, {"count", true}}));
    // The line leads to the first camera to move, whatever the filter hid.
    EXPECT_EQ(tools.at("jumped"), (json{{"to", Name(kFarOne)}, {"seen", true}, {"filter", ""}}));
    // A name in Hebrew with a number and a Latin word reads as written,
    // in the list and in the move page's sentence about it.
    EXPECT_EQ(tools.at("hebrew"), json({"Lobby", "2", "מצלמה"}));
    EXPECT_EQ(wizard.WaitForReport("move", 20s).at("title"), json({"Lobby", "2", "מצלמה"}));
}

}  // namespace
