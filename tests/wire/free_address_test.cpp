// The free address a camera is offered: usable on the adapter's subnet,
// and held by nobody the finder can see or hear, as root and as a user;
// and who holds an address, never "free" when the link could not say.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "ChildCall.h"
#include "QVFLANFinderLib.h"
#include "Subprocess.h"
#include "WireTest.h"

namespace {

// A host on the link that answers ARP for one address, each answer
// `delay` after the question, as a slow embedded stack does. It has the
// address nowhere else, so the kernel of its namespace stays silent.
class LateArpResponder {
public:
    LateArpResponder(const std::string& netns, const std::string& address,
                     std::chrono::milliseconds delay)
        : delay(delay)
    {
        inet_pton(AF_INET, address.c_str(), &ip);
        std::string error;
        std::thread([&] {
            const int ns = open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
            if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) {
                error = "cannot enter " + netns;
                return;
            }
            close(ns);
            ifIndex = static_cast<int>(if_nametoindex("eth0"));
            fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP));
            sockaddr_ll link = {};
            link.sll_family = AF_PACKET;
            link.sll_protocol = htons(ETH_P_ARP);
            link.sll_ifindex = ifIndex;
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&link), sizeof link) != 0)
                error = std::string("cannot listen for ARP: ") + std::strerror(errno);
        }).join();
        if (!error.empty())
            throw std::runtime_error(error);
        thread = std::thread([this] { Answer(); });
    }
    ~LateArpResponder()
    {
        stop.CloseWrite();
        thread.join();
        close(fd);
    }

private:
    static constexpr uint8_t kMac[6] = {0x02, 0x00, 0x00, 0x00, 0x0a, 0x7e};

    void Answer()
    {
        struct Due {
            std::chrono::steady_clock::time_point at;
            std::vector<uint8_t> frame;
        };
        std::vector<Due> due;
        for (;;) {
            int waitMs = 100;
            if (!due.empty())
                waitMs = std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  due.front().at - std::chrono::steady_clock::now())
                                                  .count()));
            pollfd fds[2] = {{fd, POLLIN, 0}, {stop.ReadEnd(), POLLIN, 0}};
            poll(fds, 2, waitMs);
            if (fds[1].revents)
                return;
            if (fds[0].revents & POLLIN) {
                uint8_t frame[128];
                ssize_t n = recv(fd, frame, sizeof frame, 0);
                // A request (operation 1) for our address: the target's at 38.
                if (n >= 42 && frame[20] == 0 && frame[21] == 1 && std::memcmp(frame + 38, &ip, 4) == 0)
                    due.push_back({std::chrono::steady_clock::now() + delay, ReplyTo(frame)});
            }
            while (!due.empty() && due.front().at <= std::chrono::steady_clock::now()) {
                sockaddr_ll to = {};
                to.sll_family = AF_PACKET;
                to.sll_ifindex = ifIndex;
                to.sll_halen = 6;
                std::memcpy(to.sll_addr, due.front().frame.data(), 6);
                sendto(fd, due.front().frame.data(), due.front().frame.size(), 0,
                       reinterpret_cast<sockaddr*>(&to), sizeof to);
                due.erase(due.begin());
            }
        }
    }

    // An Ethernet ARP reply to `request`: ours is the hardware address of ip.
    std::vector<uint8_t> ReplyTo(const uint8_t* request) const
    {
        std::vector<uint8_t> reply(request, request + 42);
        std::memcpy(&reply[0], request + 6, 6);   // to the asker
        std::memcpy(&reply[6], kMac, 6);
        reply[21] = 2;                            // a reply
        std::memcpy(&reply[22], kMac, 6);         // sender: us, for ip
        std::memcpy(&reply[28], &ip, 4);
        std::memcpy(&reply[32], request + 22, 10);  // target: the asker's address pair
        return reply;
    }

    std::chrono::milliseconds delay;
    uint32_t ip = 0;
    int ifIndex = 0;
    int fd = -1;
    Pipe stop;
    std::thread thread;
};

// The library's lines while it lives, kept rather than printed, so that a
// test's own failures still show.
class LibraryLines {
public:
    LibraryLines() { QVFSetLogHandler(&LibraryLines::Take, this); }
    ~LibraryLines() { QVFSetLogHandler(nullptr, nullptr); }
    LibraryLines(const LibraryLines&) = delete;
    LibraryLines& operator=(const LibraryLines&) = delete;

    const std::string& Text() const { return text; }

private:
    static void Take(const char* line, void* self)
    {
        static_cast<LibraryLines*>(self)->text += std::string(line) + "\n";
    }
    std::string text;
};

class FreeAddress : public FinderTest {
protected:
    // Runs `command` on host `host`, failing the test if it fails.
    void On(const std::string& host, const std::string& command)
    {
        ProcessResult r = lan->exec(host, command);
        ASSERT_EQ(r.status, 0) << command << ": " << r.out;
    }

    // The suggestion of QVFGetFreeIP for camera 0, or its result code.
    static std::string Suggestion(QVFFinderHandle finder)
    {
        char text[16] = {};
        short size = sizeof text;
        int result = QVFGetFreeIP(finder, 0, text, &size);
        return result == 0 ? std::string(text) : "result " + std::to_string(result);
    }

    // The same from a child process running as the user nobody.
    std::string SuggestionAsUser()
    {
        ChildCall call(
            [&] {
                // The child's standard output carries the suggestion alone.
                QVFSetLogHandler([](const char*, void*) {}, nullptr);
                std::printf("%s", Suggestion(finder).c_str());
                return 0;
            },
            ChildCall::As::DesktopUser);
        return call.Wait() == 0 ? call.Printed() : "child failed";
    }

    static int Holder(QVFFinderHandle finder, const char* address, int index = 0)
    {
        int holder = -1;
        EXPECT_EQ(QVFCheckAddress(finder, index, address, &holder), 0) << address;
        return holder;
    }

    // The finder's kernel gives up on an address nobody answers for after
    // 0.6 s instead of 3 s, for tests that are not about how long it asks:
    // the library waits for its verdict either way.
    void KernelGivesUpSooner()
    {
        On("f", "sysctl -qw net.ipv4.neigh.eth0.retrans_time_ms=200");
    }

    // The index of the listed camera with this name, or -1.
    int IndexOf(const std::string& name)
    {
        for (int i = 0; i < QVFGetCameraNum(finder); ++i) {
            _QVFCamInfo info;
            uint32_t size = sizeof info;
            if (QVFGetCameraInfoL(finder, i, &info.header, &size) == 0 && name == info.cameraName)
                return i;
        }
        return -1;
    }

    // The camera's adapter as "address/mask".
    std::string AdapterAddressOf(int index)
    {
        _QVFAdapterInfo adapter;
        if (QVFGetCameraAdapter(finder, index, &adapter) != 0)
            return "none";
        return std::string(adapter.ipAddress) + "/" + adapter.subnetMask;
    }
};

TEST_F(FreeAddress, AddressesAHostOrACameraHoldsArePassedOver)
{
    KernelGivesUpSooner();
    // The finder is 192.0.2.1: .2 answers on the link, a camera reports .3.
    On("c1", "ip addr add 192.0.2.2/24 dev eth0");
    FindCamera(Camera(kMac, "Door", "192.0.2.3"));
    {
        OutputCapture quiet;
        EXPECT_EQ(Suggestion(finder), "192.0.2.4");
        EXPECT_EQ(SuggestionAsUser(), "192.0.2.4") << "a desktop user is told the same";
        EXPECT_EQ(Holder(finder, "192.0.2.2"), QVF_ADDRESS_HOST);
        EXPECT_EQ(Holder(finder, "192.0.2.3"), QVF_ADDRESS_CAMERA);
        EXPECT_EQ(Holder(finder, "192.0.2.4"), QVF_ADDRESS_FREE);
        EXPECT_EQ(Holder(finder, "192.0.2.1"), QVF_ADDRESS_HOST) << "the finder's own";
    }
    // Many at once cost the wait of one.
    const char* addresses[] = {"192.0.2.2", "192.0.2.3", "192.0.2.4", "192.0.2.5", "192.0.2.6"};
    int holders[5] = {-1, -1, -1, -1, -1};
    auto start = std::chrono::steady_clock::now();
    {
        OutputCapture quiet;
        EXPECT_EQ(QVFCheckAddresses(finder, 0, addresses, 5, holders), 0);
    }
    EXPECT_LT(SecondsSince(start), 1.5);
    EXPECT_EQ(std::vector<int>(holders, holders + 5),
              (std::vector<int>{QVF_ADDRESS_HOST, QVF_ADDRESS_CAMERA, QVF_ADDRESS_FREE,
                                QVF_ADDRESS_FREE, QVF_ADDRESS_FREE}));
    EXPECT_EQ(QVFCheckAddresses(finder, 0, addresses, 0, holders), -3);

    int holder = 0;
    EXPECT_EQ(QVFCheckAddress(finder, 0, "192.0.2.400", &holder), -1);
    EXPECT_EQ(QVFCheckAddress(finder, 0, nullptr, &holder), -3);
    EXPECT_EQ(QVFCheckAddress(finder, 1, "192.0.2.4", &holder), -1);
}

struct SubnetCase {
    const char* what;
    const char* finder;     // address/prefix of the finder's eth0
    const char* gateway;    // of its default route; "" for none
    const char* camera;     // an address for camera host c1 on that subnet
    const char* expected;   // the suggestion, or "result -7"
};

const SubnetCase kSubnetCases[] = {
    {"the next address when it is free", "192.0.2.1/24", "", "192.0.2.11", "192.0.2.2"},
    {"round past the broadcast, the network and the gateway", "192.0.2.254/24", "192.0.2.1",
     "192.0.2.11", "192.0.2.2"},
    {"the gateway is passed over, silent as it is", "192.0.2.1/24", "192.0.2.2", "192.0.2.11",
     "192.0.2.3"},
    {"all the address bits, not the last octet", "10.0.0.5/8", "", "10.0.0.9", "10.0.0.6"},
    {"a /30 whose other host is the gateway has none", "192.0.2.5/30", "192.0.2.6", "192.0.2.6",
     "result -7"},
};

TEST_F(FreeAddress, SuggestionStaysInsideTheSubnetAndOffTheReservedAddresses)
{
    KernelGivesUpSooner();
    StartCameras({Camera(kMac, "Door", "198.51.100.99")});
    finder = QVFCreateFinder();
    for (const SubnetCase& c : kSubnetCases) {
        On("f", std::string("ip addr flush dev eth0 && ip addr add ") + c.finder + " dev eth0" +
                    (*c.gateway ? std::string(" && ip route add default via ") + c.gateway : ""));
        On("c1", std::string("ip addr flush dev eth0 && ip addr add ") + c.camera + "/" +
                     (std::strchr(c.finder, '/') + 1) + " dev eth0");
        OutputCapture quiet;
        // Out of the adapter itself: some of these subnets have no default route.
        ASSERT_EQ(QVFFinderSearchAdapters(finder), 0) << c.what;
        EXPECT_EQ(Suggestion(finder), c.expected) << c.what;
    }
}

TEST_F(FreeAddress, SuggestionGoesRoundTheWholeSubnet)
{
    KernelGivesUpSooner();
    FindCamera(Camera(kMac, "Door", "192.0.2.11"));
    // Camera host c1 (192.0.2.11) holds every address up to .20.
    std::string held = "for i in $(seq 2 20); do echo \"addr add 192.0.2.$i/24 dev eth0\"; done";
    On("c1", "{ " + held + "; } | grep -v 192.0.2.11/ | ip -batch -");
    LibraryLines lines;
    EXPECT_EQ(Suggestion(finder), "192.0.2.21");

    // And then every one of the subnet.
    held = "for i in $(seq 21 254); do echo \"addr add 192.0.2.$i/24 dev eth0\"; done";
    On("c1", "{ " + held + "; } | ip -batch -");
    short size = 16;
    char text[16] = "keep";
    EXPECT_EQ(QVFGetFreeIP(finder, 0, text, &size), -7);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(CountLines(lines.Text(), "No free address on 192.0.2.0/24: every address is held"),
              1)
        << lines.Text();
}

TEST_F(FreeAddress, EveryAddressOfTheHostIsHeldAndTheCamerasNetworkIsTheOneOffered)
{
    KernelGivesUpSooner();
    // Beside its 192.0.2.1, eth0 holds two aliases and an address of a
    // second network on the same link; lo holds one more of the first.
    On("f", "ip addr add 192.0.2.3/24 dev eth0 && ip addr add 192.0.2.2/24 dev eth0 && "
            "ip addr add 198.51.100.1/24 dev eth0 && ip addr add 192.0.2.4/32 dev lo");
    FindCameras({Camera(kMac, "Near", "192.0.2.11"),
                 Camera("00:11:22:33:44:02", "Other", "198.51.100.50")});
    const int near = IndexOf("Near"), other = IndexOf("Other");
    ASSERT_GE(near, 0);
    ASSERT_GE(other, 0);

    LibraryLines quiet;
    EXPECT_EQ(AdapterAddressOf(near), "192.0.2.1/255.255.255.0");
    EXPECT_EQ(AdapterAddressOf(other), "198.51.100.1/255.255.255.0");
    char text[16] = {};
    short size = sizeof text;
    EXPECT_EQ(QVFGetFreeIP(finder, other, text, &size), 0);
    EXPECT_STREQ(text, "198.51.100.2") << "on the network of the camera, not of the first address";
    size = sizeof text;
    EXPECT_EQ(QVFGetFreeIP(finder, near, text, &size), 0);
    EXPECT_STREQ(text, "192.0.2.5");
    for (const char* own : {"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4", "198.51.100.1"})
        EXPECT_EQ(Holder(finder, own, near), QVF_ADDRESS_HOST) << own;
}

TEST_F(FreeAddress, ANeighbourThatAnswersLateIsHeld)
{
    // Linux's own timing: it asks three times, a second apart, before it
    // gives up on an address.
    FindCamera(Camera(kMac, "Door", "192.0.2.11"));
    LateArpResponder late(lan->namespaceOf("c1"), "192.0.2.2", std::chrono::milliseconds(1500));
    LibraryLines quiet;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Suggestion(finder), "192.0.2.3");
    EXPECT_LT(SecondsSince(start), 5.5);
    // The entry may still be known from the suggestion: it stays held.
    EXPECT_EQ(Holder(finder, "192.0.2.2"), QVF_ADDRESS_HOST);
}

TEST_F(FreeAddress, ALinkThatCannotBeAskedCallsNothingFree)
{
    FindCamera(Camera(kMac, "Door", "192.0.2.11"));
    struct Case {
        const char* what;
        const char* onFinder;  // what is done to the finder's eth0
        const char* onLan;     // and to its port on the LAN's bridge
        const char* said;      // the state the lines name
    };
    const Case cases[] = {
        {"down", "ip link set eth0 down", "", "adapter eth0 is down"},
        {"without carrier", "ip link set eth0 up", "ip link set v-f down",
         "adapter eth0 has no carrier"},
        {"gone", "ip link del eth0", "", "adapter eth0 is gone"},
    };
    const char* addresses[] = {"192.0.2.11", "192.0.2.4"};
    for (const Case& c : cases) {
        On("f", c.onFinder);
        if (*c.onLan) {
            ProcessResult r = RunCommand(Command({"/bin/sh", "-c", c.onLan}, lan->name() + "-lan"));
            ASSERT_EQ(r.status, 0) << r.out << r.err;
        }
        LibraryLines lines;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Suggestion(finder), "result -1") << c.what;
        int holders[2] = {-1, -1};
        EXPECT_EQ(QVFCheckAddresses(finder, 0, addresses, 2, holders), -1) << c.what;
        EXPECT_EQ(holders[1], QVF_ADDRESS_UNKNOWN) << c.what;
        EXPECT_EQ(Holder(finder, "192.0.2.4"), QVF_ADDRESS_UNKNOWN) << c.what;
        EXPECT_LT(SecondsSince(start), 1.0) << c.what << ": nothing to wait for";
        const std::string& printed = lines.Text();
        EXPECT_EQ(CountLines(printed, "No address suggested: the link cannot be asked who holds "
                                      "one: " + std::string(c.said)),
                  1)
            << printed;
        EXPECT_EQ(CountLines(printed, "Who holds 192.0.2.4 is not known: " + std::string(c.said)), 2)
            << printed;
    }
}

TEST_F(FreeAddress, ACheckTakesAtMostItsListAndEndsWithinItsBound)
{
    KernelGivesUpSooner();
    FindCamera(Camera(kMac, "Door", "192.0.2.11"));
    std::vector<std::string> texts;
    for (int i = 1; i <= 254; ++i)
        texts.push_back("192.0.2." + std::to_string(i));
    texts.push_back("203.0.113.1");  // off the subnet, reached through the default route's link
    texts.push_back("203.0.113.2");
    texts.push_back("203.0.113.3");
    std::vector<const char*> addresses;
    for (const std::string& text : texts)
        addresses.push_back(text.c_str());
    std::vector<int> holders(addresses.size(), -1);

    EXPECT_EQ(QVFCheckAddresses(finder, 0, addresses.data(), QVF_MOST_CHECKED_ADDRESSES + 1,
                                holders.data()),
              -3);
    EXPECT_EQ(holders[0], -1) << "nothing asked";

    LibraryLines quiet;
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(QVF_MOST_CHECKED_ADDRESSES, 256);
    EXPECT_EQ(QVFCheckAddresses(finder, 0, addresses.data(), 256, holders.data()), 0);
    EXPECT_LT(SecondsSince(start), 5.5) << "one settling wait for the whole list";
    EXPECT_EQ(holders[0], QVF_ADDRESS_HOST);    // the finder's own
    EXPECT_EQ(holders[10], QVF_ADDRESS_CAMERA);  // the camera's, 192.0.2.11
    EXPECT_EQ(std::count(holders.begin(), holders.begin() + 256, QVF_ADDRESS_FREE), 254);
}

}  // namespace
