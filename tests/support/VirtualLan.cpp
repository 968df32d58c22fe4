// The virtual LAN's life: the LAN itself with its watchdog, camsim on its
// camera hosts and their logs, and commands in its hosts.
#include "VirtualLan.h"

#include <fcntl.h>
#include <sched.h>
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

// Builds a LAN of network namespaces through VLAN_SCRIPT and keeps one camsim slot per camera
// host. Construction makes the work directory, remembers the thread's own namespace, starts the
// watchdog and only then brings the LAN up. Destruction stops the running camsims, goes back to
// the remembered namespace and has the watchdog take the LAN down. Camera hosts are numbered from
// 1 across all LANs, while camsims_ is indexed from 0. What a camera heard or sent is known only
// from its log file, which is read afresh at each call.
constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);

[[noreturn]] void failSystem(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Merges standard error into `out`, so an error message built from `out` carries the tool's
// complaints too.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& netns = {})
{
    RunOptions options;
    options.mergeErrors = true;
    return RunCommand(Command(args, netns), options);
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
    // Checked before the hex field is read: that read fails for an empty datagram, which is still
    // a valid record.
    if (!fields || dir != direction) return false;
    fields >> hex;  // an empty datagram has none

    const size_t dot = time.find('.');
    const size_t colon = peer.rfind(':');
    if (dot == std::string::npos || colon == std::string::npos || hex.size() % 2) return false;
    // 1766269531.123 becomes 1766269531 * 1000 + 123 = 1766269531123. This relies on a fraction of
    // exactly three digits.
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

namespace {

// Called from the initializer list, so a negative count throws before the constructor's body makes
// a directory, a process or a namespace. Each LAN is checked by itself, as a sum could hide a
// negative count behind a larger positive one.
int CameraHostsOf(const LanLayout& layout)
{
    int hosts = 0;
    for (const LanLayout::Lan& lan : layout.lans) {
        if (lan.cameraHosts < 0) throw std::invalid_argument("negative number of camera hosts");
        hosts += lan.cameraHosts;
    }
    return hosts;
}

}  // namespace

VirtualLan::VirtualLan(int cameraHosts) : VirtualLan(LanLayout{{{"192.0.2", cameraHosts}}, 0}) {}

VirtualLan::VirtualLan(const LanLayout& layout)
    : layout_(layout), cameraHosts_(CameraHostsOf(layout)), camsims_(size_t(cameraHosts_))
{
    if (geteuid() != 0)
        throw std::runtime_error("VirtualLan needs root: it makes network namespaces");
    if (layout.lans.empty()) throw std::invalid_argument("a layout needs a LAN");

    // The pid keeps processes apart and the counter keeps LANs of one process apart, also when
    // several threads make them. Pid 4321 with count 0 and random bits 3fa9 gives vl4321-03fa9.
    static std::atomic<unsigned> made{0};
    char name[64];
    std::snprintf(name, sizeof name, "vl%d-%u%04x", static_cast<int>(getpid()), made++,
                  static_cast<unsigned>(std::random_device{}() & 0xFFFF));
    name_ = name;

    std::string dir = "/tmp/" + name_ + ".XXXXXX";
    // mkdtemp() replaces the X's inside `dir` itself, so workDir_ is taken from it only
    // afterwards.
    if (!mkdtemp(dir.data())) failSystem("mkdtemp");
    workDir_ = dir;

    // A namespace belongs to a thread, so this asks for the calling thread's; /proc/self would
    // name the main thread's.
    originalNamespace_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (originalNamespace_ < 0) failSystem("open own network namespace");

    // The watchdog exists before the first namespace does, so none outlives us.
    startWatchdog();
    std::vector<std::string> up_command = {VLAN_SCRIPT, "up", name_};
    for (const LanLayout::Lan& lan : layout.lans)
        up_command.insert(up_command.end(), {"--lan", lan.subnet + ":" + std::to_string(lan.cameraHosts)});
    up_command.insert(up_command.end(), {"--default-route", layout.defaultRoute < 0
                                                                ? std::string("none")
                                                                : std::to_string(layout.defaultRoute)});
    const ProcessResult up = runProcess(up_command);
    // The destructor does not run when the constructor throws, so the watchdog is stopped here.
    // That also runs `down` on whatever `up` had made before it failed, and removes the work
    // directory.
    if (up.status != 0) {
        stopWatchdog();
        close(originalNamespace_);
        throw std::runtime_error("vlan up " + name_ + " failed: " + up.out);
    }
}

// `first` is the number of the current LAN's first host. With LANs of 2 and 3 hosts, host 4 is not
// below 1 + 2, so `first` becomes 3; 4 is below 3 + 3, so the address is the second subnet's .14.
// The last part counts on across LANs and does not restart at 11.
std::string VirtualLan::cameraAddressOf(int host) const
{
    int first = 1;
    for (const LanLayout::Lan& lan : layout_.lans) {
        if (host < first + lan.cameraHosts) return lan.subnet + "." + std::to_string(10 + host);
        first += lan.cameraHosts;
    }
    throw std::out_of_range("no camera host " + std::to_string(host));
}

VirtualLan::~VirtualLan()
{
    for (int host = 1; host <= cameraHosts_; ++host) {
        // Hosts without a camsim are skipped, as stopCamsim() throws for them.
        if (camsims_[host - 1].process.Started()) stopCamsim(host);
    }
    // An exception that got out of a destructor would end the whole test program.
    try {
        leave();
    } catch (const std::exception&) {
        // Still in the finder namespace; the LAN goes all the same.
    }
    stopWatchdog();
    close(originalNamespace_);
}

// A shell in a session of its own (a Ctrl-C or a kill of the test's
// process group leaves it alone) that reads a pipe held only by this object
// until it closes, at destruction or when this process dies however it
// dies, and then removes the LAN and the work directory.
void VirtualLan::startWatchdog()
{
    watchdogPipe_ = std::make_unique<Pipe>();
    ChildStreams streams;
    streams.in = watchdogPipe_->ReadEnd();
    streams.ownSession = true;
    // The words after the shell text arrive as $0, $1 and $2, so the paths and the name are never
    // parsed as shell code. The script's exit status is kept across the rm.
    watchdog_ = ChildProcess(
        Command({"/bin/sh", "-c", "cat >/dev/null; \"$0\" down \"$1\"; status=$?; rm -rf \"$2\"; exit $status",
                 VLAN_SCRIPT, name_, workDir_}),
        streams);
    watchdogPipe_->CloseRead();
}

void VirtualLan::stopWatchdog()
{
    if (!watchdog_.Started()) return;
    // The write end must close before the wait: `cat` ends only at end of file, and WaitForExit()
    // has no time limit.
    watchdogPipe_.reset();
    watchdog_.WaitForExit();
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
    if (camsim.process.Started())
        throw std::logic_error("camsim already runs on c" + std::to_string(host));

    const std::string logPath = hostFile(host, ".log");
    // Creates or empties the log, so that datagrams of an earlier camsim on this host do not show
    // up in cameraLog().
    std::ofstream(logPath, std::ios::trunc);
    std::vector<std::string> args = {CAMSIM_BINARY, "--log", logPath};
    if (!jsonConfig.empty()) {
        const std::string configPath = hostFile(host, ".json");
        std::ofstream(configPath, std::ios::trunc) << jsonConfig;
        args.insert(args.end(), {"--config", configPath});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    // Its complaints go to the test's standard error.
    camsim.output = std::make_unique<Pipe>();
    ChildStreams streams;
    streams.out = camsim.output->WriteEnd();
    camsim.process = ChildProcess(Command(args, namespaceOf(cameraHostName(host))), streams);
    // With our copy closed, a camsim that dies early shows as end of file in ReadUntil() at once,
    // not as a timeout.
    camsim.output->CloseWrite();

    const std::string where = "camsim on c" + std::to_string(host) + " of LAN " + name_;
    const std::string said = camsim.output->ReadUntil("camsim ready\n", kReadyTimeout);
    // Tested first, so the ready line counts even if the output closed right after it. The read
    // end stays open in the slot, so later output does not meet a broken pipe.
    if (said.find("camsim ready\n") != std::string::npos) return;
    if (camsim.output->WriterClosed()) {
        // The status has to be collected before the slot is reset, which drops the process.
        const int status = camsim.process.WaitForExit();
        camsim = Camsim{};
        throw std::runtime_error(where + " ended with status " + std::to_string(status) +
                                 " before it was ready (its messages are on stderr)");
    }
    camsim = Camsim{};  // kills it
    throw std::runtime_error(where + " not ready within " + std::to_string(kReadyTimeout.count()) + " s");
}

int VirtualLan::stopCamsim(int host)
{
    Camsim& camsim = camsimOn(host);
    if (!camsim.process.Started())
        throw std::logic_error("camsim is not running on c" + std::to_string(host));
    // Stop() sends SIGTERM and, after kStopTimeout, SIGKILL; a camsim that had to be killed gives
    // 128 + 9 = 137. Resetting the slot then lets startCamsim() use the host again.
    const int status = camsim.process.Stop(kStopTimeout);
    camsim = Camsim{};
    return status;
}

// Lines of the other direction and lines that do not parse are skipped. A host whose camsim was
// never started has no log file and gives an empty list; after a stop the log stays readable until
// the next start.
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

// Reads the log at least once, even with a zero timeout, then every 5 ms. The result may hold
// fewer than `count` records after the deadline, or more, so callers check its size.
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

// Moves only the calling thread; threads it starts from then on inherit the finder's namespace,
// those already running stay put. leave() must be called on the same thread to undo it.
void VirtualLan::enterFinder()
{
    const std::string path = "/run/netns/" + namespaceOf("f");
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failSystem("open " + path);
    int result = setns(fd, CLONE_NEWNET);
    // close() may change errno, which failSystem() reads.
    int error = errno;
    close(fd);
    errno = error;
    if (result != 0) failSystem("enter " + path);
}

// Goes to the namespace the constructing thread was in. It needs no enterFinder() before it, which
// the destructor counts on.
void VirtualLan::leave()
{
    if (setns(originalNamespace_, CLONE_NEWNET) != 0) failSystem("leave the finder namespace");
}

// The host must be "f" or one of c1 to the last camera host, so a mistyped name throws here and
// not inside `ip netns`. The command goes through a shell, so pipes and redirections work. A
// failing command does not throw: its status is in the result, with both output streams in `out`.
ProcessResult VirtualLan::exec(const std::string& host, const std::string& command) const
{
    bool known = host == "f";
    for (int i = 1; i <= cameraHosts_ && !known; ++i) known = host == cameraHostName(i);
    if (!known) throw std::out_of_range("no host " + host + " in LAN " + name_);
    return runProcess({"/bin/sh", "-c", command}, namespaceOf(host));
}
