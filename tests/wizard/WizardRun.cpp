// The wizard's test run: its scratch folders, the X display, the stand-in
// browser and the reports the test pages send through it.
#include "WizardRun.h"

#include <gtest/gtest.h>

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

std::string ReportPrefix(const std::string& kind)
{
    return "http://report.invalid/" + kind + "?";
}

void WriteFile(const fs::path& path, const std::string& text,
               fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << text;
    fs::permissions(path, perms);
}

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

ScratchFolder::ScratchFolder(const std::string& prefix) : path("/tmp/" + prefix + ".XXXXXX")
{
    if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
}

ScratchFolder::~ScratchFolder()
{
    std::error_code error;
    fs::remove_all(path, error);
}

ChildProcess StartInFinderHost(const VirtualLan& lan, const std::vector<std::string>& args,
                               const std::string& logFile)
{
    ChildStreams streams;
    streams.logFile = logFile;
    return ChildProcess(Command(args, lan.namespaceOf("f"), BaseEnvironment("/tmp")), streams);
}

// ---- TestDisplay -------------------------------------------------------------

TestDisplay::TestDisplay(const std::string& workDir) : workDir(workDir)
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
    ready.CloseWrite();
    const std::string number = ready.ReadUntil("\n", 10s);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start; see " + workDir);
    name = ":" + number.substr(0, number.find('\n'));
}

ProcessResult TestDisplay::Run(const std::vector<std::string>& args) const
{
    std::vector<std::string> environment = BaseEnvironment(workDir);
    environment.push_back("DISPLAY=" + name);
    RunOptions options;
    options.mergeErrors = true;
    return RunCommand(Command(args, {}, environment), options);
}

std::optional<WindowGeometry> TestDisplay::Window(const std::string& title) const
{
    std::istringstream lines(Run({XPROBE, "windows"}).out);
    for (std::string line; std::getline(lines, line);) {
        WindowGeometry g;
        int used = 0;
        if (std::sscanf(line.c_str(), "%dx%d+%d+%d %n", &g.width, &g.height, &g.x, &g.y, &used) == 4 &&
            line.substr(static_cast<size_t>(used)) == title)
            return g;
    }
    return std::nullopt;
}

size_t TestDisplay::MappedWindows() const
{
    const std::string list = Run({XPROBE, "windows"}).out;
    return static_cast<size_t>(std::count(list.begin(), list.end(), '\n'));
}

std::optional<uint32_t> TestDisplay::Pixel(const std::string& title, int x, int y) const
{
    const ProcessResult probe = Run({XPROBE, "pixel", title, std::to_string(x), std::to_string(y)});
    if (probe.status != 0) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(probe.out, nullptr, 16));
}

void TestDisplay::Screenshot(const std::string& file, const std::string& title) const
{
    const ProcessResult shot = Run({XPROBE, "shot", file, title});
    EXPECT_EQ(shot.status, 0) << shot.out;
}

void TestDisplay::PressCloseButton(const std::string& title) const
{
    const ProcessResult close = Run({XPROBE, "close", title});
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

WizardRun::WizardRun(const VirtualLan& lan, const std::string& resources, const std::string& executable)
    : work("wizard-run"), workDir(work.Path())
{
    display.emplace(workDir);

    // The desktop's default browser, as GIO finds it: a handler for http
    // and https that writes the URL down.
    const fs::path work = workDir;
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
    std::vector<std::string> args = {executable.empty() ? WIZARD_EXECUTABLE : executable};
    if (!resources.empty()) args.insert(args.end(), {"--resources", resources});
    ChildStreams streams;
    streams.logFile = workDir + "/wizard.log";
    wizard = ChildProcess(Command(args, lan.namespaceOf("f"), env), streams);
}

WizardRun::~WizardRun()
{
    wizard.Kill();
    display.reset();
    if (::testing::Test::HasFailure()) {
        std::ifstream log(workDir + "/wizard.log");
        std::cerr << "--- the wizard's output:\n" << log.rdbuf() << "\n---\n";
    }
}

std::vector<std::string> WizardRun::OpenedURLs() const
{
    std::ifstream in(workDir + "/opened.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> urls;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        urls.push_back(text.substr(start, end - start));
    return urls;
}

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

std::vector<nlohmann::json> WizardRun::Reports(const std::string& kind) const
{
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
    if (url.empty()) return nullptr;
    return nlohmann::json::parse(PercentDecoded(url.substr(prefix.size())));
}

// ---- TestPages ---------------------------------------------------------------

TestPages::TestPages(const std::string& scenario) : scratch("wizard-pages"), folder(scratch.Path() + "/pages")
{
    fs::copy(TEST_PAGES_DIR, folder, fs::copy_options::recursive);
    WriteFile(fs::path(folder) / "scenario.js", scenario);
}
