// The virtual LAN and camsim together, driven by a plain UDP socket in the
// finder host: what the library's tests rely on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "VirtualLan.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// Drives camsim over the virtual LAN with raw datagrams and checks the replies byte by byte. A
// test builds a VirtualLan, starts camsim on its camera hosts, calls enterFinder() and only then
// makes a FinderSocket, because a socket stays in the namespace it was made in. Requests go out
// through sendTo(), and receive() gathers the replies with their addresses and times, to be
// matched to cameras by hardware address. The last three tests look at what is left in /run/netns
// and among the processes after a LAN ends normally, fails while being made, or loses its owner to
// SIGKILL.
const Bytes kDiscovery = {0xFD, 0xFD, 0x34, 0x12, 0xA1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

// Same 22-byte layout as kDiscovery, with `mac`, which must be six bytes, at offset 6 in place of
// the broadcast address. The sequence is stored low byte first: 0x35 0x12 is 0x1235, one above
// kDiscovery's 0x1234, and the reply must repeat it.
Bytes directedDeviceInfo(const Bytes& mac)
{
    Bytes request = {0xFD, 0xFD, 0x35, 0x12, 0xA1, 0x00};
    request.insert(request.end(), mac.begin(), mac.end());
    request.insert(request.end(), {0, 0, 0, 0, 0x77, 0x77, 0x01, 0x00, 0x00, 0x00});
    return request;
}

// Must stay in step with macText(): mac(0x10) is the binary form of "00:00:5e:00:53:10", so a
// camera configured by text can be looked up by bytes.
Bytes mac(uint8_t last)
{
    return {0x00, 0x00, 0x5E, 0x00, 0x53, last};
}

std::string macText(uint8_t last)
{
    // Six pairs of digits and five colons make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "00:00:5e:00:53:%02x", last);
    return text;
}

// A broadcasting UDP socket on an ephemeral port, in the namespace of the
// thread that makes it.
class FinderSocket {
public:
    struct Received {
        Bytes bytes;
        std::string fromIp;
        uint16_t fromPort = 0;
        std::string toIp;  // the datagram's destination: ours or 255.255.255.255
        Clock::time_point at;
        // A datagram too short to hold an address gives an empty value, which equals no camera's
        // address.
        Bytes mac() const { return bytes.size() >= 12 ? Bytes(bytes.begin() + 6, bytes.begin() + 12) : Bytes{}; }
    };

    FinderSocket()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int on = 1;
        int big = 64 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // The FORCE variant may exceed the system's rmem_max but needs CAP_NET_ADMIN. The 64 MiB
        // leave room for a burst such as the thousand replies to one discovery, which would
        // otherwise be dropped before receive() reads them.
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big);
        // Makes the kernel attach the destination address to each datagram; without it
        // receiveOne() finds no control message and toIp stays empty.
        setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        // Port 0 lets the kernel choose one; getsockname() then reads back which, for comparison
        // with camsim's log.
        bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any);
        socklen_t length = sizeof any;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&any), &length);
        port_ = ntohs(any.sin_port);
    }
    ~FinderSocket() { close(fd_); }

    uint16_t port() const { return port_; }

    void sendTo(const std::string& ip, uint16_t port, const Bytes& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, ip.c_str(), &to.sin_addr);
        // A fatal assertion returns from this helper only, so the calling test runs on after a
        // failed send.
        ASSERT_EQ(sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()))
            << std::strerror(errno);
    }

    // Takes datagrams until `count` have come and then `linger` more passes
    // quietly (to catch extra ones), or until `timeout`.
    std::vector<Received> receive(size_t count, std::chrono::milliseconds timeout,
                                  std::chrono::milliseconds linger = 100ms)
    {
        std::vector<Received> all;
        const auto deadline = Clock::now() + timeout;
        auto until = deadline;
        for (;;) {
            // Each datagram from the `count`th on restarts the linger, but never beyond the
            // deadline. With count 1, timeout 2 s and linger 100 ms, a reply after 5 ms moves the
            // end to about 105 ms, and an extra one at 50 ms moves it to 150 ms.
            if (all.size() >= count) until = std::min(deadline, Clock::now() + linger);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd fd{fd_, POLLIN, 0};
            // The time left is tested before poll() because a negative timeout would make poll()
            // wait without end.
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return all;
            all.push_back(receiveOne());
        }
    }

private:
    Received receiveOne()
    {
        Received r;
        // Larger than the biggest UDP payload, so nothing is cut here; the buffer shrinks to the
        // received size below. A reply of 30 bytes therefore really was sent as 30.
        r.bytes.resize(65536);
        sockaddr_in from{};
        iovec data{r.bytes.data(), r.bytes.size()};
        // The CMSG macros read this buffer as cmsghdr records, so it needs their alignment.
        alignas(cmsghdr) char control[64];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t n = recvmsg(fd_, &message, 0);
        // The time of reading, not of arrival: a test that measures delays has to be in receive()
        // when the reply comes.
        r.at = Clock::now();
        r.bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        char ip[INET_ADDRSTRLEN];
        r.fromIp = inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
        r.fromPort = ntohs(from.sin_port);
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                r.toIp = inet_ntop(AF_INET, &info.ipi_addr, ip, sizeof ip);
            }
        }
        return r;
    }

    int fd_ = -1;
    uint16_t port_ = 0;
};

std::vector<std::string> namespacesOf(const std::string& lan)
{
    std::vector<std::string> found;
    if (DIR* dir = opendir("/run/netns")) {
        while (dirent* entry = readdir(dir)) {
            // A prefix test. The dash keeps the LAN "vr12" from also claiming the namespaces of
            // "vr123".
            if (std::string(entry->d_name).rfind(lan + "-", 0) == 0) found.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return found;
}

bool waitUntilGone(const std::string& lan, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    // Looks before it checks the clock, so even a zero timeout gets one look.
    while (!namespacesOf(lan).empty()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Gone, or a zombie nobody has reaped yet.
bool processEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The state letter follows the command name in parentheses, as in "123 (camsim) Z 1".
    return line.find(") Z ") != std::string::npos;
}

// Reads a fixed-width text field up to its first NUL, or whole if it has none. Only the first byte
// is bounds-checked, so callers must know that at + size lies within `b`; the discovery test
// asserts the length first.
std::string textAt(const Bytes& b, size_t at, size_t size)
{
    std::string s(reinterpret_cast<const char*>(&b.at(at)), size);
    return s.substr(0, s.find('\0'));
}

}  // namespace

TEST(VirtualLan, DiscoveryIsAnsweredByEveryCameraAndLoggedExactly)
{
    VirtualLan lan(2);
    // Both cameras claim the same ip, which is not the host's. The replies are still expected from
    // the host's own address, so they can be told apart only by hardware address.
    lan.startCamsim(1, R"({"defaults": {"model": "QV-A"},
                           "cameras": [{"mac": "00:00:5e:00:53:01", "name": "Door", "ip": "192.0.2.11"},
                                       {"mac": "00:00:5e:00:53:02", "name": "Yard", "ip": "192.0.2.11"}]})");
    lan.startCamsim(2, "", {"--mac-base", macText(0x10), "--name-prefix", "Gate ", "--reply-broadcast"});
    lan.enterFinder();
    FinderSocket finder;
    finder.sendTo("255.255.255.255", 62976, kDiscovery);
    auto replies = finder.receive(3, 2s);
    ASSERT_EQ(replies.size(), 3u);

    struct Expected {
        std::string name, model, fromIp, toIp;
    };
    // Entries are erased as their replies come, so a second answer from one camera, or one from an
    // unknown camera, makes at() throw.
    std::map<Bytes, Expected> expected = {
        {mac(0x01), {"Door", "QV-A", VirtualLan::cameraAddress(1), VirtualLan::finderAddress()}},
        {mac(0x02), {"Yard", "QV-A", VirtualLan::cameraAddress(1), VirtualLan::finderAddress()}},
        {mac(0x10), {"Gate 1", "CamSim", VirtualLan::cameraAddress(2), "255.255.255.255"}},
    };
    for (const auto& reply : replies) {
        const Bytes& d = reply.bytes;
        ASSERT_EQ(d.size(), 334u);
        const Expected& e = expected.at(reply.mac());
        EXPECT_EQ(Bytes(d.begin(), d.begin() + 6), (Bytes{0xEE, 0xFE, 0x34, 0x12, 0xA1, 0x00}));
        // The last two bytes are the body length, low byte first: 0x0138 is 312, and 22 + 312
        // gives the 334 checked above.
        EXPECT_EQ(Bytes(d.begin() + 16, d.begin() + 22), (Bytes{0, 0, 1, 0, 0x38, 0x01}));
        EXPECT_EQ(Bytes(d.begin() + 22 + 198, d.begin() + 22 + 204), reply.mac());
        EXPECT_EQ(textAt(d, 22 + 204, 64), e.name);
        EXPECT_EQ(textAt(d, 22 + 128, 32), e.model);
        EXPECT_EQ(reply.fromIp, e.fromIp);
        EXPECT_EQ(reply.fromPort, 62976);
        EXPECT_EQ(reply.toIp, e.toIp);
        expected.erase(reply.mac());
    }
    EXPECT_TRUE(expected.empty()) << "some camera answered twice";

    // One entry per host, although host 1 plays two cameras: the log holds datagrams received, not
    // answers given.
    for (int host = 1; host <= 2; ++host) {
        auto log = lan.cameraLog(host);
        ASSERT_EQ(log.size(), 1u) << "host c" << host;
        EXPECT_EQ(log[0].bytes, kDiscovery);
        EXPECT_EQ(log[0].peerIp, VirtualLan::finderAddress());
        EXPECT_EQ(log[0].peerPort, finder.port());
        EXPECT_EQ(log[0].localPort, 62976);
    }
}

TEST(VirtualLan, DirectedRequestIsAnsweredOnlyByItsCameraFromThePortItCameTo)
{
    VirtualLan lan(1);
    lan.startCamsim(1, "", {"--count", "3", "--mac-base", macText(0x01)});
    lan.enterFinder();
    FinderSocket finder;
    for (uint16_t port : {62976, 62977}) {
        // Sent to the broadcast address, so only the hardware address inside the request selects
        // the camera. Had either of the other two answered as well, receive()'s linger would have
        // caught it and the count would be 2.
        finder.sendTo("255.255.255.255", port, directedDeviceInfo(mac(0x02)));
        auto replies = finder.receive(1, 2s);
        ASSERT_EQ(replies.size(), 1u) << "port " << port;
        EXPECT_EQ(replies[0].mac(), mac(0x02));
        EXPECT_EQ(LandapView(replies[0].bytes).sequence(), 0x1235);
        EXPECT_EQ(replies[0].fromPort, port);
    }
    EXPECT_EQ(lan.stopCamsim(1), 0) << "SIGTERM should end camsim cleanly";
}

TEST(VirtualLan, FaultyCamerasMisbehaveAsConfigured)
{
    VirtualLan lan(1);
    lan.startCamsim(1, R"({"cameras": [
        {"mac": "00:00:5e:00:53:01"},
        {"mac": "00:00:5e:00:53:02", "faults": {"silent": true}},
        {"mac": "00:00:5e:00:53:03", "faults": {"answerTwice": true}},
        {"mac": "00:00:5e:00:53:04", "faults": {"cutTo": 30}},
        {"mac": "00:00:5e:00:53:05", "faults": {"delayMs": 300}}]})");
    lan.enterFinder();
    FinderSocket finder;
    const auto sent = Clock::now();
    finder.sendTo("255.255.255.255", 62976, kDiscovery);
    // Five is the sum of the expected replies: 1 + 0 + 2 + 1 + 1. Asking for four would end the
    // wait about 150 ms after the prompt ones, before the delayed camera answers at 300 ms.
    auto replies = finder.receive(5, 2s, 150ms);

    struct Case {
        uint8_t mac;
        size_t replies;
        size_t size;
        bool delayed;
    };
    // The reply cut to 30 bytes still contains the address at offset 6, so it can be matched. For
    // the silent camera the size is never compared, only the count.
    const Case cases[] = {{0x01, 1, 334, false}, {0x02, 0, 0, false}, {0x03, 2, 334, false},
                          {0x04, 1, 30, false},  {0x05, 1, 334, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("camera " + macText(c.mac));
        size_t count = 0;
        for (const auto& reply : replies) {
            if (reply.mac() != mac(c.mac)) continue;
            ++count;
            EXPECT_EQ(reply.bytes.size(), c.size);
            // The clock started before the request was sent, so the 300 ms delay lies wholly
            // inside the measured span; 290 leaves some slack. The limit of 250 for the others is
            // below the delay, so a camera queued behind the delayed one would fail.
            if (c.delayed) EXPECT_GE(reply.at - sent, 290ms);
            else EXPECT_LT(reply.at - sent, 250ms) << "held up by the delayed camera";
        }
        EXPECT_EQ(count, c.replies);
    }
}

TEST(VirtualLan, ThousandGeneratedCamerasAllAnswerOneDiscovery)
{
    VirtualLan lan(1);
    lan.startCamsim(1, "", {"--count", "1000"});
    lan.enterFinder();
    FinderSocket finder;
    finder.sendTo("255.255.255.255", 62976, kDiscovery);
    auto replies = finder.receive(1000, 5s, 50ms);
    std::set<Bytes> macs;
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.bytes.size(), 334u);
        macs.insert(reply.mac());
    }
    // Both counts are needed: 999 cameras of which one answered twice would give 1000 replies but
    // only 999 addresses.
    EXPECT_EQ(replies.size(), 1000u);
    EXPECT_EQ(macs.size(), 1000u);
}

TEST(VirtualLan, IsRemovedWithTheObject)
{
    std::string name;
    {
        VirtualLan lan(2);
        name = lan.name();
        lan.startCamsim(1, "");
        lan.enterFinder();  // left in there on purpose
        EXPECT_EQ(namespacesOf(name).size(), 4u);
    }
    // Checked without waiting: the namespaces must be gone by the time the destructor returns.
    EXPECT_TRUE(namespacesOf(name).empty());
}

TEST(VirtualLan, RunLeavesNothingWhenMakingItsLanFailsHalfWay)
{
    // An ip that cannot set up the finder host, as in a container that
    // forbids it: `vlan run` fails once some of its LAN is made. The LAN's
    // name holds the pid of vlan, which sh hands over.
    const ScratchFolder scratch("vlan-test");
    const std::string& folder = scratch.Path();
    const std::string fakeIp = folder + "/ip";
    // Arguments containing "-f -batch" fail and the rest go to the real ip, named by its full path
    // because a search of PATH would find this script again. The temporary stream closes at the
    // end of the statement, so the file is complete before it is run.
    std::ofstream(fakeIp) << "#!/bin/sh\n"
                             "case \"$*\" in *-f\\ -batch*) exit 1 ;; esac\n"
                             "exec /usr/sbin/ip \"$@\"\n";
    chmod(fakeIp.c_str(), 0755);
    const std::string path = folder + ":" + getenv("PATH");
    // The shell prints its pid and then becomes the script through exec, which keeps the pid;
    // VLAN_SCRIPT arrives as $0.
    const ProcessResult run = RunCommand(Command(
        {"env", "PATH=" + path, "sh", "-c", "echo $$; exec \"$0\" run -- true", VLAN_SCRIPT}));
    EXPECT_NE(run.status, 0);
    const std::string pid = run.out.substr(0, run.out.find('\n'));
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ(namespacesOf("vr" + pid), std::vector<std::string>()) << run.err;
    // With no match the shell passes the pattern on unexpanded, ls complains only on standard
    // error, and the output stays empty.
    EXPECT_EQ(RunCommand(Command({"sh", "-c", "ls -d /tmp/vr" + pid + "-* 2>/dev/null"})).out, "")
        << "its work folder is left";
    EXPECT_EQ(run.err.find("unbound variable"), std::string::npos) << run.err;
}

TEST(VirtualLan, IsRemovedWhenTheTestProcessIsKilled)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        try {
            VirtualLan lan(1);
            lan.startCamsim(1, "");
            lan.enterFinder();
            const std::string line = lan.name() + "\n";
            // Written only once camsim runs and the finder is entered, so the parent cannot kill
            // the child before there is a whole LAN to remove.
            if (write(pipeFds[1], line.data(), line.size()) < 0) _exit(1);
            // Keeps the LAN alive until SIGKILL, which lets no destructor run.
            pause();
        } catch (...) {
        }
        // _exit() skips the exit handlers and stdio buffers copied from the parent, and keeps the
        // child from running on into the parent's part of the test.
        _exit(1);
    }
    // With the parent's write end closed, a child that dies early gives end of file instead of a
    // ten-second wait.
    close(pipeFds[1]);
    std::string name;
    char c;
    pollfd fd{pipeFds[0], POLLIN, 0};
    while (poll(&fd, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') name += c;
    close(pipeFds[0]);
    ASSERT_FALSE(name.empty()) << "the child made no LAN";

    std::vector<pid_t> camsims;
    // Must come before the kill, as the pids are looked up through the namespace's name.
    std::istringstream pids(RunCommand(Command({"ip", "netns", "pids", name + "-c1"})).out);
    for (pid_t pid; pids >> pid;) camsims.push_back(pid);
    EXPECT_EQ(camsims.size(), 1u);

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(waitUntilGone(name, 5s)) << "namespaces of " << name << " left behind";
    for (pid_t pid : camsims) EXPECT_TRUE(processEnded(pid)) << "camsim " << pid << " still runs";
}
