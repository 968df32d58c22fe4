#include "WizardRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& args)
{
    std::string command;
    for (const std::string& arg : args) command += (command.empty() ? "" : " ") + ShellQuoted(arg);
    return command;
}

int DecodeStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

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

// ---- ChildProcess ------------------------------------------------------------

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                           const std::string& logFile, int keepFd)
{
    std::vector<char*> argv, envp;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    for (const std::string& var : env) envp.push_back(const_cast<char*>(var.c_str()));
    envp.push_back(nullptr);

    pid = fork();
    if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        setpgid(0, 0);  // its own group, so that its helpers go with it
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (keepFd >= 0) dup2(keepFd, 3);
        if (keepFd == 3) fcntl(3, F_SETFD, 0);
        close_range(keepFd >= 0 ? 4 : 3, ~0U, 0);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);
}

ChildProcess::~ChildProcess()
{
    Kill();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid(other.pid), status(other.status)
{
    other.pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    Kill();
    pid = std::exchange(other.pid, -1);
    status = other.status;
    return *this;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid > 0 && !status) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            status = DecodeStatus(raw);
            kill(-pid, SIGKILL);  // helpers it left behind
        } else if (done < 0 && errno != EINTR) {
            status = -1;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    return status;
}

void ChildProcess::Kill()
{
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    if (!status) {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        status = DecodeStatus(raw);
    }
    pid = -1;
}

ChildProcess StartInFinderHost(const VirtualLan& lan, const std::vector<std::string>& args,
                               const std::string& logFile)
{
    std::vector<std::string> command = {"ip", "netns", "exec", lan.namespaceOf("f")};
    command.insert(command.end(), args.begin(), args.end());
    return ChildProcess(command, BaseEnvironment("/tmp"), logFile);
}

// ---- TestDisplay -------------------------------------------------------------

TestDisplay::TestDisplay(const std::string& workDir) : workDir(workDir)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    xvfb = ChildProcess(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
        BaseEnvironment(workDir), workDir + "/xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1)
        number += c;
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start; see " + workDir);
    name = ":" + number.substr(0, number.find('\n'));
}

ExecResult TestDisplay::Run(std::vector<std::string> args) const
{
    ExecResult result;
    const std::string command = "env DISPLAY=" + name + " " + ShellCommand(args) + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return result;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, out)) > 0;) result.output.append(chunk, n);
    result.status = DecodeStatus(pclose(out));
    return result;
}

std::optional<WindowGeometry> TestDisplay::Window(const std::string& title) const
{
    std::istringstream lines(Run({XPROBE, "windows"}).output);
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
    const std::string list = Run({XPROBE, "windows"}).output;
    return static_cast<size_t>(std::count(list.begin(), list.end(), '\n'));
}

std::optional<uint32_t> TestDisplay::Pixel(const std::string& title, int x, int y) const
{
    const ExecResult probe = Run({XPROBE, "pixel", title, std::to_string(x), std::to_string(y)});
    if (probe.status != 0) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(probe.output, nullptr, 16));
}

void TestDisplay::Screenshot(const std::string& file, const std::string& title) const
{
    const ExecResult shot = Run({XPROBE, "shot", file, title});
    EXPECT_EQ(shot.status, 0) << shot.output;
}

void TestDisplay::PressCloseButton(const std::string& title) const
{
    const ExecResult close = Run({XPROBE, "close", title});
    ASSERT_EQ(close.status, 0) << close.output;
}

void TestDisplay::Xdotool(const std::vector<std::string>& args) const
{
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const ExecResult run = Run(command);
    ASSERT_EQ(run.status, 0) << run.output;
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
    std::vector<std::string> args = {"ip", "netns", "exec", lan.namespaceOf("f"),
                                     executable.empty() ? WIZARD_EXECUTABLE : executable};
    if (!resources.empty()) args.insert(args.end(), {"--resources", resources});
    wizard = ChildProcess(args, env, workDir + "/wizard.log");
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
