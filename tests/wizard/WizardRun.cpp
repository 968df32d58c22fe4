// The wizard's test run: its scratch folders, the X display, the stand-in
// browser and the reports the test pages send through it.
#include "WizardRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Turns each %XX back into its byte and copies everything else, a plus sign included, as it
// stands: "%7B%22" becomes an opening brace and a quotation mark. A percent sign with fewer than
// two characters after it is kept, while one followed by something other than hex digits makes
// std::stoi throw.
std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The question mark closes the kind, so a search for one kind does not match another that merely
// begins with the same letters.
std::string ReportPrefix(const std::string& kind)
{
    return "http://report.invalid/" + kind + "?";
}

// Creates the folders on the way and replaces what the file held. Unless told otherwise, the file
// is readable and writable by its owner alone.
void WriteFile(const fs::path& path, const std::string& text,
               fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the permissions change, even to ones without write access.
    std::ofstream(path, std::ios::trunc) << text;
    fs::permissions(path, perms);
}

// A small environment built from scratch, so that the desktop settings of whoever runs the tests
// do not reach the programs started here. LANG must stay the last entry: TestDisplay replaces the
// last one to give twm its locale.
std::vector<std::string> BaseEnvironment(const std::string& workDir)
{
    const char* path = std::getenv("PATH");
    return {
        "PATH=" + std::string(path ? path : "/usr/sbin:/usr/bin:/sbin:/bin"),
        "HOME=" + workDir + "/home",
        "LANG=C.UTF-8",
    };
}

}  // namespace

// Starts a program in the network namespace the virtual LAN calls "f", the same one the wizard
// runs in, with its output going to `logFile`.
ChildProcess StartInFinderHost(const VirtualLan& lan, const std::vector<std::string>& args,
                               const std::string& logFile)
{
    ChildStreams streams;
    streams.logFile = logFile;
    return ChildProcess(Command(args, lan.namespaceOf("f"), BaseEnvironment("/tmp")), streams);
}

// ---- TestDisplay -------------------------------------------------------------

TestDisplay::TestDisplay(const std::string& workDir, bool withWindowManager) : workDir(workDir)
{
    // Xvfb writes the display's number to descriptor 3 once it serves it.
    Pipe ready;
    ChildStreams streams;
    streams.logFile = workDir + "/xvfb.log";
    streams.fd3 = ready.WriteEnd();
    xvfb = ChildProcess(
        Command({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, {},
                BaseEnvironment(workDir)),
        streams);
    // Our own copy of the write end has to be closed. While it is open, the pipe would not report
    // its end if Xvfb exited without writing a number.
    ready.CloseWrite();
    const std::string number = ready.ReadUntil("\n", 10s);
    // A missing newline means that no complete number came within the ten seconds. With "99\n" the
    // display's name becomes ":99".
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start; see " + workDir);
    name = ":" + number.substr(0, number.find('\n'));
    if (!withWindowManager) return;

    // twm takes the X core fonts, in the C locale.
    WriteFile(workDir + "/twmrc",
              "RandomPlacement\nNoTitle\nTitleFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
              "ResizeFont \"fixed\"\nIconManagerFont \"fixed\"\n");
    std::vector<std::string> environment = BaseEnvironment(workDir);
    // This overwrites LANG, the last entry of the base environment.
    environment.back() = "LANG=C";
    environment.push_back("DISPLAY=" + name);
    ChildStreams wmStreams;
    wmStreams.logFile = workDir + "/twm.log";
    windowManager = ChildProcess(Command({"twm", "-f", workDir + "/twmrc"}, {}, environment), wmStreams);
    // A started twm process is not yet a managing one, so the probe is asked up to 100 times, 50
    // ms apart, before the constructor gives up.
    for (int i = 0; i < 100; ++i) {
        if (Run({XPROBE, "wm"}).status == 0) return;
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("twm did not start; see " + workDir + "/twm.log");
}

// Runs a command on this display and waits for it. Errors are merged into the output, so a failed
// assertion can print both from `out`.
ProcessResult TestDisplay::Run(const std::vector<std::string>& args) const
{
    std::vector<std::string> environment = BaseEnvironment(workDir);
    environment.push_back("DISPLAY=" + name);
    RunOptions options;
    options.mergeErrors = true;
    return RunCommand(Command(args, {}, environment), options);
}

// Finds the window whose title equals `title` exactly; with several of that title, the first one
// the probe lists is returned.
std::optional<WindowGeometry> TestDisplay::Window(const std::string& title) const
{
    std::istringstream lines(Run({XPROBE, "windows"}).out);
    for (std::string line; std::getline(lines, line);) {
        WindowGeometry g;
        int used = 0;
        // %n stores how many characters were read and does not count towards the 4. For
        // "640x480+10+20 Setup" it stores 14, where the title starts, so titles with spaces are
        // compared whole.
        if (std::sscanf(line.c_str(), "%dx%d+%d+%d %n", &g.width, &g.height, &g.x, &g.y, &used) == 4 &&
            line.substr(static_cast<size_t>(used)) == title)
            return g;
    }
    return std::nullopt;
}

// The probe prints one line for each window, so counting the newlines counts the windows.
size_t TestDisplay::MappedWindows() const
{
    const std::string list = Run({XPROBE, "windows"}).out;
    return static_cast<size_t>(std::count(list.begin(), list.end(), '\n'));
}

// The probe prints the colour in hex, with blue in the lowest byte and red in the third, which is
// how Person::Shot takes it apart. A failed probe, as when there is no such window yet, gives no
// value and does not fail the test.
std::optional<uint32_t> TestDisplay::Pixel(const std::string& title, int x, int y) const
{
    const ProcessResult probe = Run({XPROBE, "pixel", title, std::to_string(x), std::to_string(y)});
    if (probe.status != 0) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(probe.out, nullptr, 16));
}

void TestDisplay::Screenshot(const std::string& file, const std::string& title) const
{
    const ProcessResult shot = Run({XPROBE, "shot", file, title});
    // EXPECT lets the caller go on after a failed screenshot; Capture then reads a missing file as
    // an empty picture.
    EXPECT_EQ(shot.status, 0) << shot.out;
}

void TestDisplay::PressCloseButton(const std::string& title) const
{
    const ProcessResult close = Run({XPROBE, "close", title});
    // ASSERT leaves this function and not the calling test, which carries on with the failure
    // recorded.
    ASSERT_EQ(close.status, 0) << close.out;
}

void TestDisplay::Xdotool(const std::vector<std::string>& args) const
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult run = Run(command);
    ASSERT_EQ(run.status, 0) << run.out;
}

// ---- WizardRun ---------------------------------------------------------------

WizardRun::WizardRun(const VirtualLan& lan, const std::string& resources, const WizardOptions& options)
    : work("wizard-run"), workDir(work.Path()), title(options.windowTitle.empty() ? kTitle : options.windowTitle)
{
    // The display comes first because its name goes into the wizard's environment below, and the
    // constructor returns once a client can connect.
    display.emplace(workDir, options.windowManager);

    // The desktop's default browser, as GIO finds it: a handler for http
    // and https that writes the URL down.
    const fs::path work = workDir;
    // Each opened URL is appended as one line, and OpenedURLs splits the file at those line ends.
    // This is the channel by which the test pages' reports come back as well.
    WriteFile(work / "browser" / "open-url",
              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + workDir + "/opened.txt'\n", fs::perms::owner_all);
    WriteFile(work / "data" / "applications" / "stand-in-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=" + workDir +
                  "/browser/open-url %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    WriteFile(work / "config" / "mimeapps.list",
              "[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n"
              "x-scheme-handler/https=stand-in-browser.desktop\n");
    fs::create_directories(work / "home");
    fs::create_directories(work / "runtime");
    // A runtime directory is expected to be accessible to its owner alone, so the default
    // permissions are narrowed.
    fs::permissions(work / "runtime", fs::perms::owner_all);

    std::vector<std::string> env = BaseEnvironment(workDir);
    env.insert(env.end(), {
                              "DISPLAY=" + display->Name(),
                              "XDG_CONFIG_HOME=" + workDir + "/config",
                              "XDG_DATA_HOME=" + workDir + "/data",
                              "XDG_CACHE_HOME=" + workDir + "/cache",
                              "XDG_RUNTIME_DIR=" + workDir + "/runtime",
                              "GDK_BACKEND=x11",
                              // No accessibility bus in the test's session.
                              "NO_AT_BRIDGE=1",
                              "GTK_A11Y=none",
                          });
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    std::vector<std::string> args;
    if (!options.resolverConfig.empty()) {
        // In a mount namespace of its own, where the file takes the place
        // of the host's.
        WriteFile(work / "resolv.conf", options.resolverConfig, fs::perms::owner_read | fs::perms::others_read);
        // With sh -c the first argument after the script is $0, here the replacement file, and the
        // rest is "$@", the wizard and its arguments appended below. Private propagation keeps the
        // bind mount out of the host's view, and exec lets the wizard take over the shell's
        // process, so that Kill reaches the wizard itself.
        args = {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                "mount --bind \"$0\" /etc/resolv.conf && exec \"$@\"", workDir + "/resolv.conf"};
    }
    args.push_back(options.executable.empty() ? WIZARD_EXECUTABLE : options.executable);
    if (!resources.empty()) args.insert(args.end(), {"--resources", resources});
    // Output goes to files, not pipes, so the wizard cannot block on a full pipe and a test can
    // read what was printed while it still runs. Close-on-exec keeps these two descriptors from
    // leaking into other programs the test starts.
    outputFd = open((workDir + "/wizard.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    errorsFd = open((workDir + "/wizard.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildStreams streams;
    streams.out = outputFd;
    streams.err = errorsFd;
    wizard = ChildProcess(Command(args, lan.namespaceOf("f"), env), streams);
}

WizardRun::~WizardRun()
{
    // The wizard is ended before its display, or it would add complaints about the lost X
    // connection to the errors printed below.
    wizard.Kill();
    display.reset();
    close(outputFd);
    close(errorsFd);
    // The logs are printed just for a failed test, and from the files, which can be read by name
    // after the descriptors are closed.
    if (::testing::Test::HasFailure())
        std::cerr << "--- the wizard's output:\n" << Output() << "--- its errors:\n" << Errors() << "\n---\n";
}

std::string WizardRun::Output() const
{
    return ReadFile(workDir + "/wizard.out");
}

std::string WizardRun::Errors() const
{
    return ReadFile(workDir + "/wizard.err");
}

std::vector<std::string> WizardRun::OpenedURLs() const
{
    const std::string text = ReadFile(workDir + "/opened.txt");
    std::vector<std::string> urls;
    size_t start = 0;
    // Only text up to a newline counts as a URL. A last line that is still being written is left
    // for the next call, so a report is not parsed half finished.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        urls.push_back(text.substr(start, end - start));
    return urls;
}

// Looks through the whole list from the start each time, so a URL opened before the call matches
// at once and a second wait for the same prefix returns the first match again. After the timeout
// the test is marked as failed and the result is empty.
std::string WizardRun::WaitForURL(const std::string& prefix, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        for (const std::string& url : OpenedURLs()) {
            if (url.compare(0, prefix.size(), prefix) == 0) return url;
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << "no URL " << prefix << "... was opened within " << timeout.count() << " ms";
    return {};
}

// The URLs the wizard opened for the user: the pages' reports travel by the same route and are
// taken out here.
std::vector<std::string> WizardRun::BrowserURLs() const
{
    std::vector<std::string> urls = OpenedURLs();
    const std::string reports = "http://report.invalid/";
    urls.erase(std::remove_if(urls.begin(), urls.end(),
                              [&](const std::string& url) { return url.compare(0, reports.size(), reports) == 0; }),
               urls.end());
    return urls;
}

std::vector<nlohmann::json> WizardRun::Reports(const std::string& kind) const
{
    // What follows the prefix is percent-encoded JSON. Text that does not parse throws, so a
    // malformed report ends the test instead of being skipped.
    const std::string prefix = ReportPrefix(kind);
    std::vector<nlohmann::json> reports;
    for (const std::string& url : OpenedURLs()) {
        if (url.compare(0, prefix.size(), prefix) == 0)
            reports.push_back(nlohmann::json::parse(PercentDecoded(url.substr(prefix.size()))));
    }
    return reports;
}

nlohmann::json WizardRun::WaitForReport(const std::string& kind, std::chrono::milliseconds timeout) const
{
    const std::string prefix = ReportPrefix(kind);
    const std::string url = WaitForURL(prefix, timeout);
    // WaitForURL has already recorded the failure; the null result lets the caller go on without
    // parsing an empty text.
    if (url.empty()) return nullptr;
    return nlohmann::json::parse(PercentDecoded(url.substr(prefix.size())));
}

// Waits until the latest screen report satisfies `shows`. Null after the timeout is a value that
// Buttons, FocusedButton and Shows accept.
nlohmann::json WizardRun::WaitForScreen(const std::string& what,
                                        const std::function<bool(const nlohmann::json&)>& shows,
                                        std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    nlohmann::json last;
    do {
        const std::vector<nlohmann::json> screens = Reports("screen");
        if (!screens.empty()) {
            // Earlier reports are passed over, since they describe screens that have since been
            // replaced. A screen that is up for less than the 50 ms between two looks can
            // therefore be missed.
            last = screens.back();
            if (shows(last)) return last;
        }
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << "no screen that " << what << " within " << timeout.count() << " ms; the last one:\n"
                  << last.dump(2);
    return nullptr;
}

// ---- TestPages ---------------------------------------------------------------

TestPages::TestPages(const std::string& scenario) : scratch("wizard-pages"), folder(scratch.Path() + "/pages")
{
    fs::copy(TEST_PAGES_DIR, folder, fs::copy_options::recursive);
    // The scenario goes into the copy, so each test has its own and the source folder stays
    // unchanged.
    WriteFile(fs::path(folder) / "scenario.js", scenario);
}

// ---- RealPages ---------------------------------------------------------------

RealPages::RealPages(const std::string& scenario, const std::string& firstPage)
    : scratch("wizard-real-pages"), folder(scratch.Path() + "/pages")
{
    fs::copy(fs::path(WIZARD_STAGE_DIR) / WIZARD_RESOURCES_DIR, folder, fs::copy_options::recursive);
    // The helper scripts come from the test pages. copy_file does not overwrite, so a wizard page
    // script with one of these names would stop the test with an exception.
    for (const char* script : {"report.js", "observe.js", "checks.js"})
        fs::copy_file(fs::path(TEST_PAGES_DIR) / script, fs::path(folder) / script);
    WriteFile(fs::path(folder) / "scenario.js", scenario);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".html") continue;
        std::string html = ReadFile(entry.path());
        const std::string head = "<head>";
        const size_t start = html.find(head);
        const size_t end = html.find("</head>");
        if (start == std::string::npos || end == std::string::npos)
            throw std::runtime_error(entry.path().string() + " has no head");
        // The insertion at the end of the head has to come first. Inserting after the opening tag
        // would move the closing tag along and leave `end` pointing into the wrong place.
        html.insert(end,
                    "  <script src=\"observe.js\"></script>\n  <script src=\"checks.js\"></script>\n"
                    "  <script src=\"scenario.js\"></script>\n");
        // This script is first in the head, so it is loaded before the page's own scripts run,
        // whereas the three above come after the scripts in the head.
        html.insert(start + head.size(), "\n  <script src=\"report.js\"></script>");
        WriteFile(entry.path(), html);
    }
    // The pages' policy allows no inline script.
    if (!firstPage.empty()) {
        // This happens after the loop: the replacement page has no head and would be rejected
        // there. It takes the place of the real first page and sends the window on to `firstPage`.
        WriteFile(fs::path(folder) / "1_Install.html", "<!DOCTYPE html><script src=\"to-first.js\"></script>\n");
        // Dumping the name as JSON gives a quoted and escaped string that is also a valid
        // JavaScript literal.
        WriteFile(fs::path(folder) / "to-first.js", "location.replace(" + nlohmann::json(firstPage).dump() + ");\n");
    }
}

// ---- Person ------------------------------------------------------------------

Person::Person(const WizardRun& wizard) : wizard(wizard)
{
    fs::create_directories(SCREENSHOT_DIR);
}

// Waits about ten seconds for the window. It has to run before Keys and Type, which name no window
// and rely on the right one having the keyboard.
void Person::FindWindow() const
{
    std::optional<WindowGeometry> window;
    for (int i = 0; i < 100 && !(window = wizard.Display().Window(wizard.Title())); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(window) << "no wizard window";
    // The pointer is placed over the window, near its top and halfway across, because twm gives
    // the keyboard to the window under the pointer.
    wizard.Display().Xdotool(
        {"mousemove", std::to_string(window->x + window->width / 2), std::to_string(window->y + 12)});
    lastShot = Capture(wizard.Title());  // the empty window, most likely
}

std::string Person::Capture(const std::string& window) const
{
    // The process number in the name keeps test processes running side by side from overwriting
    // each other's picture.
    const std::string file = std::string(SCREENSHOT_DIR) + "/.capture-" + std::to_string(getpid()) + ".png";
    wizard.Display().Screenshot(file, window);
    std::string image = ReadFile(file);
    fs::remove(file);
    return image;
}

void Person::Shot(const std::string& name, const std::string& named) const
{
    const std::string window = named.empty() ? wizard.Title() : named;
    // What the page reports is drawn a little later, much later for a web
    // process's first page on a busy machine: the shot is taken once the
    // picture differs from the last one and the wizard's window shows its
    // step list (blue, where the empty window is grey), or after a while;
    // and a moment more for the rest of it.
    const auto drawn = [&] {
        if (window != wizard.Title()) return true;
        const std::optional<uint32_t> stepList = wizard.Display().Pixel(window, 40, 300);
        // Blue must exceed red by more than 0x40. A blue such as 0x2050A0 passes, as 0xA0 is more
        // than 0x20 + 0x40 = 0x60; a grey has equal parts and cannot.
        return stepList && (*stepList & 0xFF) > (*stepList >> 16 & 0xFF) + 0x40;
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Both conditions must be met, a changed picture and a drawn step list. Reaching the deadline
    // is no failure: the shot is then taken of whatever is there, so a screen that looks like the
    // last one costs the full ten seconds.
    while ((Capture(window) == lastShot || !drawn()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(300ms);
    std::string image = Capture(window);
    WriteFile(std::string(SCREENSHOT_DIR) + "/" + name + ".png", image,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // The picture is kept for the next Shot to compare with, so consecutive shots wait for a
    // change.
    lastShot = std::move(image);
}

void Person::Keys(std::initializer_list<std::string> keys) const
{
    // The pause between keys gives the page time to react, for instance to move the focus before
    // the next key arrives.
    std::vector<std::string> args = {"key", "--delay", "80"};
    args.insert(args.end(), keys);
    wizard.Display().Xdotool(args);
}

void Person::Type(const std::string& text) const
{
    wizard.Display().Xdotool({"type", "--delay", "40", text});
}

std::vector<std::string> Buttons(const nlohmann::json& screen)
{
    std::vector<std::string> texts;
    // A wait that timed out hands over null. It counts as a screen without buttons, so the test
    // fails on its comparison and not with an exception.
    if (!screen.is_object()) return texts;
    for (const nlohmann::json& button : screen.at("buttons")) texts.push_back(button.at("text"));
    return texts;
}

// The text of the first button marked as focused, or an empty string when none is, as when the
// focus is in an input field.
std::string FocusedButton(const nlohmann::json& screen)
{
    if (!screen.is_object()) return {};
    for (const nlohmann::json& button : screen.at("buttons")) {
        if (button.at("focused")) return button.at("text");
    }
    return {};
}

bool Shows(const nlohmann::json& screen, const std::string& text)
{
    if (!screen.is_object()) return false;
    for (const char* list : {"headings", "texts"}) {
        for (const nlohmann::json& shown : screen.at(list)) {
            // The whole text must be equal; a part of a heading or paragraph does not count as
            // shown.
            if (shown == text) return true;
        }
    }
    return false;
}
