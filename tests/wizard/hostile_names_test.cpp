// Camera names made to break out of the script the wizard hands to its
// page, or out of the page's HTML: the real wizard and its real search page,
// on a virtual LAN with camsim cameras that carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "VirtualLan.h"
#include "WizardRun.h"

using nlohmann::json;

namespace {

struct HostileName {
    std::string bytes;  // as the camera sends it
    std::string seen;   // by the page
};

// The page's replacement of bytes that are not UTF-8 (U+FFFD each).
const std::string kBad = "\xEF\xBF\xBD";

std::vector<HostileName> HostileNames()
{
    std::string full = "Fills the whole field, no NUL after it";
    full.resize(63, '.');
    full += '|';
    return {
        // Closes the string if either the quote or the backslash goes
        // unescaped; the comment swallows the rest of the call.
        {R"(\"); canary++; FinderObj.CloseWizard(); //)", {}},
        {"</script><script>canary++;FinderObj.CloseWizard()</script>", {}},
        {R"x(<img src=x onerror="canary++;FinderObj.CloseWizard()"><b>b</b>)x", {}},
        {"Line\xE2\x80\xA8separator\xE2\x80\xA9paragraph", {}},
        {"bad \xFF overlong \xC0\xAF cut \xE3\x82",
         "bad " + kBad + " overlong " + kBad + kBad + " cut " + kBad + kBad},
        // The web port (80, "P") follows the name in the finder's record.
        {full, {}},
    };
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    char pair[3];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// The i-th camera's MAC, 00:00:5E:00:53:01 on.
std::string Mac(size_t i, const std::string& separator)
{
    char last[3];
    std::snprintf(last, sizeof last, "%02X", static_cast<unsigned char>(i + 1));
    return "00" + separator + "00" + separator + "5E" + separator + "00" + separator + "53" + separator + last;
}

std::string Ip(size_t i)
{
    return "192.0.2." + std::to_string(21 + i);
}

// What the page does once the search is drawn: the calls it received, how
// each camera's row reads, and whether anything the names carried ran.
const char* const kScenario = R"js(
"use strict";
// Injected code counts here.
window.canary = 0;

const received = [];
const pageAddCameraList = AddCameraList;
AddCameraList = function (...args) {
  received.push(["AddCameraList", ...args]);
  pageAddCameraList(...args);
};

const pageCompleteSearch = CompleteSearch;
CompleteSearch = function () {
  pageCompleteSearch();
  const list = document.getElementById("camera-list");
  // An injected image's error handler would run once the list is drawn.
  setTimeout(() => report("shown", {
    received: received,
    rows: [...list.querySelectorAll("li.camera")].map((row) => ({
      mac: row.querySelector(".mac").textContent,
      name: row.querySelector(".name").textContent,
      // A name cut at the row's end shows whole on hovering.
      title: row.querySelector(".name").title,
      elements: row.querySelector(".name").childElementCount,
    })),
    injected: list.querySelectorAll("script, b, img:not([src='img/camera.svg'])").length,
    canary: window.canary,
  }), 1000);
};

document.addEventListener("DOMContentLoaded", () => {
  document.getElementById("model").value = "QV-100";
  startSearch();
});
)js";

TEST(HostileNames, ReachThePageAsPlainTextAndRunNothing)
{
    const std::vector<HostileName> names = HostileNames();
    json cameras = json::array();
    json received = json::array();
    json rows = json::array();
    for (size_t i = 0; i < names.size(); ++i) {
        cameras.push_back({{"mac", Mac(i, ":")}, {"ip", Ip(i)}, {"nameHex", Hex(names[i].bytes)}});
        const std::string seen = names[i].seen.empty() ? names[i].bytes : names[i].seen;
        received.push_back({"AddCameraList", seen, Mac(i, ""), Ip(i), "80", "0"});
        rows.push_back({{"mac", Mac(i, ":")}, {"name", seen}, {"title", seen}, {"elements", 0}});
    }
    VirtualLan lan(1);
    lan.startCamsim(1, json{{"defaults", {{"model", "QV-100"}}}, {"cameras", cameras}}.dump());
    RealPages pages(kScenario, "2_Search.html");
    WizardRun wizard(lan, pages.Folder());

    const json shown = wizard.WaitForReport("shown", 20s);
    ASSERT_TRUE(shown.is_object()) << (wizard.WaitForExit(0ms) ? "the wizard ended" : "no report");
    // In the order the cameras answered; compared by MAC.
    const auto byMac = [](json list, const auto& mac) {
        std::sort(list.begin(), list.end(), [&](const json& a, const json& b) { return mac(a) < mac(b); });
        return list;
    };
    const auto callMac = [](const json& call) { return call[2]; };
    const auto rowMac = [](const json& row) { return row["mac"]; };
    EXPECT_EQ(byMac(shown.at("received"), callMac), received);
    EXPECT_EQ(byMac(shown.at("rows"), rowMac), rows);
    EXPECT_EQ(shown.at("injected"), 0);
    EXPECT_EQ(shown.at("canary"), 0);

    EXPECT_EQ(wizard.WaitForExit(1s), std::nullopt) << "the wizard ended";
    EXPECT_EQ(wizard.BrowserURLs(), std::vector<std::string>{});
}

}  // namespace
