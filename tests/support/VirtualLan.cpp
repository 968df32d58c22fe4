#include "VirtualLan.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);

[[noreturn]] void failSystem(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int decodeStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return decodeStatus(status);
}

std::vector<char*> argvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// In a child about to exec: stdin from /dev/null, stdout (and stderr if
// asked) to `out`, and none of the test's other descriptors, so no socket
// of the test stays open in it.
void becomeChild(int out, bool stderrToo)
{
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    dup2(out, 1);
    if (stderrToo) dup2(out, 2);
    close_range(3, ~0U, 0);
}

ExecResult runProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv = argvOf(args);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) failSystem("pipe");
    pid_t pid = fork();
    if (pid < 0) failSystem("fork");
    if (pid == 0) {
        becomeChild(out[1], true);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    ExecResult result;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n > 0) result.output.append(chunk, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(out[0]);
    result.status = waitFor(pid);
    return result;
}

std::string cameraHostName(int host)
{
    return "c" + std::to_string(host);
}

// "RX 1766269531.123 192.0.2.1:40000 62976 fdfd..." into a record.
bool parseLogLine(const std::string& line, const char* direction, LoggedDatagram& record)
{
    std::istringstream fields(line);
    std::string dir, time, peer, hex;
    unsigned localPort = 0;
    fields >> dir >> time >> peer >> localPort;
    if (!fields || dir != direction) return false;
    fields >> hex;  // an empty datagram has none

    const size_t dot = time.find('.');
    const size_t colon = peer.rfind(':');
    if (dot == std::string::npos || colon == std::string::npos || hex.size() % 2) return false;
    record.timeMs = std::stoll(time.substr(0, dot)) * 1000 + std::stoll(time.substr(dot + 1));
    record.peerIp = peer.substr(0, colon);
    record.peerPort = static_cast<uint16_t>(std::stoul(peer.substr(colon + 1)));
    record.localPort = static_cast<uint16_t>(localPort);
    record.bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
        record.bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return true;
}

}  // namespace

VirtualLan::VirtualLan(int cameraHosts) : cameraHosts_(cameraHosts), camsims_(cameraHosts)
{
    if (geteuid() != 0)
        throw std::runtime_error("VirtualLan needs root: it makes network namespaces");
    if (cameraHosts < 0) throw std::invalid_argument("negative number of camera hosts");

    static std::atomic<unsigned> made{0};
    char name[64];
    std::snprintf(name, sizeof name, "vl%d-%u%04x", static_cast<int>(getpid()), made++,
                  static_cast<unsigned>(std::random_device{}() & 0xFFFF));
    name_ = name;

    std::string dir = "/tmp/" + name_ + ".XXXXXX";
    if (!mkdtemp(dir.data())) failSystem("mkdtemp");
    workDir_ = dir;

    originalNamespace_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (originalNamespace_ < 0) failSystem("open own network namespace");

    // The watchdog exists before the first namespace does, so none outlives us.
    startWatchdog();
    ExecResult up = runProcess({VLAN_SCRIPT, "up", name_, "--hosts", std::to_string(cameraHosts)});
    if (up.status != 0) {
        stopWatchdog();
        close(originalNamespace_);
        throw std::runtime_error("vlan up " + name_ + " failed: " + up.output);
    }
}

VirtualLan::~VirtualLan()
{
    for (int host = 1; host <= cameraHosts_; ++host) {
        if (camsims_[host - 1].pid > 0) stopCamsim(host);
    }
    try {
        leave();
    } catch (const std::exception&) {
        // Still in the finder namespace; the LAN goes all the same.
    }
    stopWatchdog();
    close(originalNamespace_);
}

// A child that waits for the write end of a pipe held only by this object
// to close, at destruction or when this process dies however it dies, and
// then removes the LAN and the work directory.
void VirtualLan::startWatchdog()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) failSystem("pipe");
    const std::vector<std::string> args = {
        "/bin/sh", "-c", "\"$0\" down \"$1\"; status=$?; rm -rf \"$2\"; exit $status",
        VLAN_SCRIPT, name_, workDir_};
    std::vector<char*> argv = argvOf(args);

    pid_t pid = fork();
    if (pid < 0) failSystem("fork");
    if (pid == 0) {
        // Its own session: a Ctrl-C or a kill of the test's process group
        // leaves it alone.
        setsid();
        // Holding no one else's pipe ends, another LAN's watchdog included.
        if (fds[0] > 3) close_range(3, static_cast<unsigned>(fds[0]) - 1, 0);
        close_range(static_cast<unsigned>(fds[0]) + 1, ~0U, 0);
        char byte;
        for (;;) {
            ssize_t n = read(fds[0], &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[0]);
    watchdogPipe_ = fds[1];
    watchdog_ = pid;
}

void VirtualLan::stopWatchdog()
{
    if (watchdog_ <= 0) return;
    close(watchdogPipe_);
    watchdogPipe_ = -1;
    waitFor(watchdog_);
    watchdog_ = -1;
}

VirtualLan::Camsim& VirtualLan::camsimOn(int host)
{
    if (host < 1 || host > cameraHosts_)
        throw std::out_of_range("no camera host c" + std::to_string(host) + " in LAN " + name_);
    return camsims_[host - 1];
}

std::string VirtualLan::hostFile(int host, const char* suffix) const
{
    return workDir_ + "/" + cameraHostName(host) + suffix;
}

void VirtualLan::startCamsim(int host, const std::string& jsonConfig,
                             const std::vector<std::string>& extraArgs)
{
    Camsim& camsim = camsimOn(host);
    if (camsim.pid > 0) throw std::logic_error("camsim already runs on c" + std::to_string(host));

    const std::string logPath = hostFile(host, ".log");
    std::ofstream(logPath, std::ios::trunc);
    std::vector<std::string> args = {"ip", "netns", "exec", namespaceOf(cameraHostName(host)),
                                     CAMSIM_BINARY, "--log", logPath};
    if (!jsonConfig.empty()) {
        const std::string configPath = hostFile(host, ".json");
        std::ofstream(configPath, std::ios::trunc) << jsonConfig;
        args.insert(args.end(), {"--config", configPath});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv = argvOf(args);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) failSystem("pipe");
    pid_t pid = fork();
    if (pid < 0) failSystem("fork");
    if (pid == 0) {
        becomeChild(out[1], false);  // its complaints go to the test's stderr
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    camsim.pid = pid;
    camsim.stdoutFd = out[0];

    const std::string where = "camsim on c" + std::to_string(host) + " of LAN " + name_;
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    std::string said;
    while (said.find("camsim ready\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{camsim.stdoutFd, POLLIN, 0};
        int ready = left.count() > 0 ? poll(&fd, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(pid, SIGKILL);
            stopCamsim(host);
            throw std::runtime_error(where + " not ready within " +
                                     std::to_string(kReadyTimeout.count()) + " s");
        }
        char chunk[256];
        ssize_t n = read(camsim.stdoutFd, chunk, sizeof chunk);
        if (n > 0) {
            said.append(chunk, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            close(camsim.stdoutFd);
            int status = waitFor(pid);
            camsim = Camsim{};
            throw std::runtime_error(where + " ended with status " + std::to_string(status) +
                                     " before it was ready (its messages are on stderr)");
        }
    }
}

int VirtualLan::stopCamsim(int host)
{
    Camsim& camsim = camsimOn(host);
    if (camsim.pid <= 0) throw std::logic_error("camsim is not running on c" + std::to_string(host));

    kill(camsim.pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    pid_t done = 0;
    while ((done = waitpid(camsim.pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int result = done == camsim.pid ? decodeStatus(status) : -1;
    if (done == 0) {
        kill(camsim.pid, SIGKILL);
        result = waitFor(camsim.pid);
    }
    close(camsim.stdoutFd);
    camsim = Camsim{};
    return result;
}

std::vector<LoggedDatagram> VirtualLan::readLog(int host, const char* direction) const
{
    if (host < 1 || host > cameraHosts_)
        throw std::out_of_range("no camera host c" + std::to_string(host) + " in LAN " + name_);
    std::ifstream in(hostFile(host, ".log"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<LoggedDatagram> records;
    size_t start = 0;
    // Only whole lines: camsim may be writing the last one right now.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        LoggedDatagram record;
        if (parseLogLine(text.substr(start, end - start), direction, record))
            records.push_back(std::move(record));
    }
    return records;
}

std::vector<LoggedDatagram> VirtualLan::cameraLog(int host) const
{
    return readLog(host, "RX");
}

std::vector<LoggedDatagram> VirtualLan::cameraSentLog(int host) const
{
    return readLog(host, "TX");
}

std::vector<LoggedDatagram> VirtualLan::waitForCameraLog(int host, size_t count,
                                                         std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<LoggedDatagram> records = cameraLog(host);
    while (records.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        records = cameraLog(host);
    }
    return records;
}

void VirtualLan::enterFinder()
{
    const std::string path = "/run/netns/" + namespaceOf("f");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failSystem("open " + path);
    int result = setns(fd, CLONE_NEWNET);
    int error = errno;
    close(fd);
    errno = error;
    if (result != 0) failSystem("enter " + path);
}

void VirtualLan::leave()
{
    if (setns(originalNamespace_, CLONE_NEWNET) != 0) failSystem("leave the finder namespace");
}

ExecResult VirtualLan::exec(const std::string& host, const std::string& command) const
{
    bool known = host == "f";
    for (int i = 1; i <= cameraHosts_ && !known; ++i) known = host == cameraHostName(i);
    if (!known) throw std::out_of_range("no host " + host + " in LAN " + name_);
    return runProcess({"ip", "netns", "exec", namespaceOf(host), "/bin/sh", "-c", command});
}
