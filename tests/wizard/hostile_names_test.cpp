// Camera names made to break out of the script the wizard hands to its
// page, or out of the page's HTML: the real wizard and its real search page,
// on a virtual LAN with camsim cameras that carry them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VirtualLan.h"
#include "WizardRun.h"

namespace fs = std::filesystem;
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

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

// The wizard's own pages, starting at the search page, with the test's
// reporting added to it.
class SearchPageUnderTest {
public:
    SearchPageUnderTest() : scratch("wizard-hostile"), folder(scratch.Path() + "/pages")
    {
        fs::copy(fs::path(WIZARD_STAGE_DIR) / WIZARD_RESOURCES_DIR, folder, fs::copy_options::recursive);
        fs::copy_file(fs::path(TEST_PAGES_DIR) / "report.js", fs::path(folder) / "report.js");
        std::ofstream(fs::path(folder) / "scenario.js") << kScenario;
        // The first page goes on to the search page at once (the pages'
        // policy allows no inline script).
        std::ofstream(fs::path(folder) / "1_Install.html", std::ios::trunc)
            << "<!DOCTYPE html><script src=\"to-search.js\"></script>\n";
        std::ofstream(fs::path(folder) / "to-search.js") << "location.replace(\"2_Search.html\");\n";

        // report.js goes first, so that the page's own AddCameraList and
        // CompleteSearch replace the ones it has for the test pages.
        const fs::path page = fs::path(folder) / "2_Search.html";
        std::string html = ReadFile(page);
        const std::string head = "<head>";
        const size_t start = html.find(head);
        const size_t end = html.find("</head>");
        if (start == std::string::npos || end == std::string::npos)
            throw std::runtime_error("2_Search.html has no head");
        html.insert(end, "  <script src=\"scenario.js\"></script>\n");
        html.insert(start + head.size(), "\n  <script src=\"report.js\"></script>");
        std::ofstream(page, std::ios::trunc) << html;
    }
    const std::string& Folder() const { return folder; }

private:
    ScratchFolder scratch;
    std::string folder;
};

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
        rows.push_back({{"mac", Mac(i, ":")}, {"name", seen}, {"elements", 0}});
    }
    VirtualLan lan(1);
    lan.startCamsim(1, json{{"defaults", {{"model", "QV-100"}}}, {"cameras", cameras}}.dump());
    SearchPageUnderTest pages;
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
    for (const std::string& url : wizard.OpenedURLs())
        EXPECT_EQ(url.rfind("http://report.invalid/shown?", 0), 0u) << url;
}

}  // namespace
