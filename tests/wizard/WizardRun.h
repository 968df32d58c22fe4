// The real wizard in the finder host of a virtual LAN, on an X display of
// its own, with a stand-in for the desktop's browser that writes down each
// URL the wizard asks it to open. Test pages report to the test that way:
// through FinderObj.OpenBrowser_, as a page opens a camera's web page.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScratchFolder.h"
#include "Subprocess.h"
#include "VirtualLan.h"

using namespace std::chrono_literals;

struct WindowGeometry {
    int width = 0, height = 0, x = 0, y = 0;
    bool operator==(const WindowGeometry& o) const
    {
        return width == o.width && height == o.height && x == o.x && y == o.y;
    }
};

// Xvfb, and the X tools the tests use on it. The server runs in this
// process's network namespace, where display numbers are unique (each
// namespace has abstract sockets of its own); the wizard in the finder host
// reaches it through its socket file. It listens on no network.
class TestDisplay {
public:
    // With `windowManager`, twm manages its windows (focus follows the
    // pointer; windows are placed where they ask to be).
    TestDisplay(const std::string& workDir, bool windowManager);

    const std::string& Name() const { return name; }
    // The mapped top-level window called `title`, if there is one.
    std::optional<WindowGeometry> Window(const std::string& title) const;
    // How many top-level windows are mapped (menus and pop-ups are some).
    size_t MappedWindows() const;
    // The colour at (x, y) in the window called `title`, as 0xRRGGBB.
    std::optional<uint32_t> Pixel(const std::string& title, int x, int y) const;
    // A PNG of the window called `title`.
    void Screenshot(const std::string& file, const std::string& title) const;
    // What a window manager does when the window's close button is pressed.
    void PressCloseButton(const std::string& title) const;
    // xdotool with `args` (keys, typing).
    void Xdotool(const std::vector<std::string>& args) const;

private:
    ProcessResult Run(const std::vector<std::string>& args) const;

    std::string workDir;
    ChildProcess xvfb;
    std::string name;
    ChildProcess windowManager;
};

struct WizardOptions {
    // The wizard to run; the build's own when empty.
    std::string executable;
    // More of its environment, NAME=value each.
    std::vector<std::string> environment;
    // What the wizard reads as /etc/resolv.conf, when not empty.
    std::string resolverConfig;
    // A window manager on the display (twm), or none.
    bool windowManager = false;
    // The window's title in the wizard's language, when not English.
    std::string windowTitle;
};

class WizardRun {
public:
    static constexpr const char* kTitle = "Orvane Setup Wizard";

    // Starts the wizard in `lan`'s finder host, showing the pages of
    // `resources` (the installed ones when empty).
    WizardRun(const VirtualLan& lan, const std::string& resources, const WizardOptions& options = {});
    ~WizardRun();

    // URLs the browser was asked to open so far.
    std::vector<std::string> OpenedURLs() const;
    // The same without the test pages' reports: the camera pages opened.
    std::vector<std::string> BrowserURLs() const;
    // Waits for a URL that starts with `prefix`; fails the test without one.
    std::string WaitForURL(const std::string& prefix, std::chrono::milliseconds timeout = 15s) const;
    // The test pages' reports "http://report.invalid/KIND?JSON" so far.
    std::vector<nlohmann::json> Reports(const std::string& kind) const;
    // The first such report, once it comes.
    nlohmann::json WaitForReport(const std::string& kind, std::chrono::milliseconds timeout = 15s) const;
    // The latest "screen" report (observe.js) once it satisfies `shows`;
    // fails the test with the last screen seen, `what` naming the one
    // waited for, if none does in time.
    nlohmann::json WaitForScreen(const std::string& what, const std::function<bool(const nlohmann::json&)>& shows,
                                 std::chrono::milliseconds timeout = 15s) const;

    // The window's title, as the wizard's language has it.
    const std::string& Title() const { return title; }

    // What the wizard wrote on its standard output and error so far.
    std::string Output() const;
    std::string Errors() const;

    // The wizard's exit status, or nothing if it still runs after `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout) { return wizard.Wait(timeout); }

    const TestDisplay& Display() const { return *display; }

private:
    ScratchFolder work;
    std::string workDir;
    std::string title = kTitle;
    std::optional<TestDisplay> display;
    int outputFd = -1, errorsFd = -1;
    ChildProcess wizard;
};

// A resources folder of test pages: the common ones and a scenario.js of
// the test's own, in a scratch folder removed with the object.
class TestPages {
public:
    explicit TestPages(const std::string& scenario);
    const std::string& Folder() const { return folder; }

private:
    ScratchFolder scratch;
    std::string folder;
};

// The wizard's own pages, each with the test's scripts added: report.js
// first (so that the page's own functions replace the test pages' ones),
// then, last, observe.js (screen reports), checks.js and a scenario.js of
// the test's own. With `firstPage`, the first page goes on to it at once.
class RealPages {
public:
    explicit RealPages(const std::string& scenario = {}, const std::string& firstPage = {});
    const std::string& Folder() const { return folder; }

private:
    ScratchFolder scratch;
    std::string folder;
};

// What a person does at the wizard's window: keys, typing, and looking
// (screenshots kept in the build tree, SCREENSHOT_DIR, for a person).
class Person {
public:
    explicit Person(const WizardRun& wizard);

    // Waits for the wizard's window and puts the pointer on its header bar,
    // where keys then go.
    void FindWindow() const;
    // `window` is the wizard's window when empty.
    void Shot(const std::string& name, const std::string& window = {}) const;
    void Keys(std::initializer_list<std::string> keys) const;
    void Type(const std::string& text) const;

private:
    std::string Capture(const std::string& window) const;

    const WizardRun& wizard;
    mutable std::string lastShot;
};

// Screen reports: the texts of its buttons, the focused one's, and whether
// a text is shown among its headings and texts.
std::vector<std::string> Buttons(const nlohmann::json& screen);
std::string FocusedButton(const nlohmann::json& screen);
bool Shows(const nlohmann::json& screen, const std::string& text);

// Runs `args` in the finder host's namespace in the background (a web
// server, say) until the object goes, its output appended to `logFile`.
ChildProcess StartInFinderHost(const VirtualLan& lan, const std::vector<std::string>& args,
                               const std::string& logFile);
