// A search run without the privilege to pass the system's receive limit,
// as on a desktop: its replies are spread over a group of sockets on its
// port, and still come out one stream in arrival order, each reply once.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "BCModule.h"
#include "LANDAPMgr.h"
#include "WireTest.h"

namespace {

// The calling thread without CAP_NET_ADMIN in its effective set while this
// lives: its sockets get no more receive buffer than net.core.rmem_max
// allows (capabilities are a thread's own, so the rest of the test keeps
// what it needs).
class WithoutNetAdmin {
public:
    WithoutNetAdmin() { Set(false); }
    ~WithoutNetAdmin() { Set(true); }
    WithoutNetAdmin(const WithoutNetAdmin&) = delete;
    WithoutNetAdmin& operator=(const WithoutNetAdmin&) = delete;

private:
    static void Set(bool on)
    {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
        __u32& effective = data[CAP_TO_INDEX(CAP_NET_ADMIN)].effective;
        effective = on ? effective | CAP_TO_MASK(CAP_NET_ADMIN) : effective & ~CAP_TO_MASK(CAP_NET_ADMIN);
        ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
    }
};

// How many sockets the discovery's receive would read on this thread.
int DiscoverySockets()
{
    CBCModule module;
    module.Create(nullptr, 0, 0);
    module.SpreadReceiveBuffer(CLANDAPMgr::kDiscoveryReceiveBuffer, CLANDAPMgr::kBroadcastKeyAt);
    return module.ReceiveSockets();
}

std::string MacText(int n)
{
    char text[18];
    std::snprintf(text, sizeof text, "02:00:00:00:%02x:%02x", n >> 8, n & 0xFF);
    return text;
}

std::string MacOf(CLANDAPMgr& manager, int index)
{
    MAC_ADDR mac;
    manager.GetCameraMAC(index, &mac);
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac.addr[0], mac.addr[1],
                  mac.addr[2], mac.addr[3], mac.addr[4], mac.addr[5]);
    return text;
}

class SpreadReceive : public WireTest {
protected:
    int CameraHosts() const override { return 3; }
};

TEST_F(SpreadReceive, AGroupMakesUpTheBufferAskedForWhereTheLimitCutsIt)
{
    // As root the one socket gets all it asks for.
    EXPECT_EQ(DiscoverySockets(), 1);

    WithoutNetAdmin desktop;
    // What one socket is granted, as SO_RCVBUF reads it back.
    int asked = CLANDAPMgr::kDiscoveryReceiveBuffer;
    int granted = 0;
    socklen_t length = sizeof granted;
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    setsockopt(probe, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
    getsockopt(probe, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    close(probe);
    ASSERT_LT(granted, asked) << "net.core.rmem_max lets anyone have the whole buffer: no group to test";

    int expected = (asked + granted - 1) / granted;
    if (expected > ReceiveGroup::kMostSockets)
        expected = ReceiveGroup::kMostSockets;
    EXPECT_EQ(DiscoverySockets(), expected);
}

TEST_F(SpreadReceive, ABurstFromOneHostIsListedInTheOrderItWasSent)
{
    // camsim sends its cameras' replies back to back in the order of its
    // list, and one sender's datagrams reach the host in order.
    const int count = 1000;
    StartConfig({{"generate", {{"count", count}, {"macBase", MacText(0)}, {"ipBase", "198.51.100.1"}}}});
    WithoutNetAdmin desktop;
    ASSERT_GT(DiscoverySockets(), 1);
    CLANDAPMgr manager;
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    ASSERT_EQ(manager.GetCameraNum(), count);
    int outOfPlace = 0;
    for (int i = 0; i < count; ++i)
        outOfPlace += MacOf(manager, i) == MacText(i) ? 0 : 1;
    EXPECT_EQ(outOfPlace, 0);
}

TEST_F(SpreadReceive, CamerasOfThreeHostsAnsweringInTurnAreListedInTurn)
{
    // Camera k answers 40 k ms after the request, from host 1, 2, 3, 1, ...;
    // far enough apart that a busy camera host cannot swap two of them.
    const int count = 12;
    for (int host = 1; host <= 3; ++host) {
        std::vector<json> cameras;
        for (int k = host - 1; k < count; k += 3) {
            json camera = Camera(MacText(k), "Turn " + std::to_string(k), "192.0.2." + std::to_string(100 + k));
            camera["faults"] = {{"discovery", {{"delayMs", 40 * k}}}};
            cameras.push_back(camera);
        }
        StartCameras(cameras, host);
    }
    WithoutNetAdmin desktop;
    ASSERT_GT(DiscoverySockets(), 1);
    CLANDAPMgr manager;
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    ASSERT_EQ(manager.GetCameraNum(), count);
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(MacOf(manager, k), MacText(k)) << k;
}

TEST_F(SpreadReceive, ABroadcastReplyReachesTheSearchOnce)
{
    // A broadcast reaches every socket on the port; one of the group takes
    // it, so a broken one is reported once and a good one listed once
    // beside the cameras that answer the host alone.
    json broken = Camera(MacText(1), "Broken", "192.0.2.101");
    broken["replyByBroadcast"] = true;
    broken["faults"] = {{"magic", 0xFDFD}};
    json loud = Camera(MacText(2), "Loud", "192.0.2.102");
    loud["replyByBroadcast"] = true;
    StartCameras({broken, loud, Camera(MacText(3), "Plain", "192.0.2.103")});
    StartConfig({{"generate", {{"count", 200}, {"macBase", "02:00:00:01:00:00"}, {"ipBase", "198.51.100.1"}}}}, 2);
    WithoutNetAdmin desktop;
    ASSERT_GT(DiscoverySockets(), 1);
    CLANDAPMgr manager;
    OutputCapture output;
    ASSERT_EQ(manager.Refresh(kSearchMs, nullptr, nullptr), 1);
    std::string printed = output.Finish();
    EXPECT_EQ(manager.GetCameraNum(), 202);
    EXPECT_EQ(CountLines(printed, "Bad packet received from addr: " + VirtualLan::cameraAddress(1)), 1)
        << printed;
    MAC_ADDR loudMac = {{0x02, 0, 0, 0, 0, 0x02}};
    EXPECT_GE(manager.FindCamIdxByMAC(&loudMac), 0);
}

// A burst from one host, larger than one socket's buffer, that comes while
// nothing reads: the group holds it, each answer in one socket only, by
// unicast (steered at random) and by broadcast (shared by the filters).
class HeldBurst : public WireTest, public ::testing::WithParamInterface<bool> {
protected:
    bool ByBroadcast() const { return GetParam(); }
};

struct Taken {
    long long datagrams = 0;
    std::set<std::string> macs;

    static int Take(void* self, unsigned char* data, unsigned long length, sockaddr_in*, uint32_t*,
                    unsigned)
    {
        Taken& taken = *static_cast<Taken*>(self);
        ++taken.datagrams;
        if (length >= sizeof(LANDAPHeader)) {
            const MAC_ADDR& mac = reinterpret_cast<const LANDAPHeader*>(data)->targetMAC;
            taken.macs.insert(std::string(reinterpret_cast<const char*>(mac.addr), 6));
        }
        return kDatagramCounted | kDatagramRestartsIdleLimit;
    }
};

TEST_P(HeldBurst, IsHeldByTheGroupAndEachAnswerTakenOnce)
{
    WithoutNetAdmin desktop;
    int asked = CLANDAPMgr::kDiscoveryReceiveBuffer, granted = 0;
    socklen_t length = sizeof granted;
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    setsockopt(probe, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
    getsockopt(probe, SOL_SOCKET, SO_RCVBUF, &granted, &length);
    close(probe);
    if (granted >= asked)
        GTEST_SKIP() << "net.core.rmem_max lets one socket hold the whole buffer";
    // An answer takes at least a KiB of a buffer as the kernel counts it.
    const int count = granted / 1024 + 200;
    json group = {{"count", count}, {"macBase", "02:00:00:01:00:00"}, {"ipBase", "198.51.100.1"}};
    if (ByBroadcast())
        group["replyByBroadcast"] = true;
    StartConfig({{"generate", group}});

    CBCModule module;
    ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
    module.SpreadReceiveBuffer(CLANDAPMgr::kDiscoveryReceiveBuffer, CLANDAPMgr::kBroadcastKeyAt);
    ASSERT_GT(module.ReceiveSockets(), 1);
    const long long errorsBefore = UdpCounter(OwnSnmp(), "InErrors");
    const long long sentBefore = UdpCounter(lan->exec("c1", "cat /proc/net/snmp").out, "OutDatagrams");
    LANDAPHeader request;
    BuildRequestHeader(&request, 0x5151, LANDAP_CMD_DEVICE_INFO, g_NULLMac, 0, 0, 0);
    ASSERT_EQ(module.Send(reinterpret_cast<unsigned char*>(&request), LANDAP_HEADER_SIZE, nullptr,
                          LANDAP_PORT, 0),
              static_cast<int>(LANDAP_HEADER_SIZE));
    // Nothing reads until camsim has sent every answer, and a moment after.
    for (int waited = 0; waited < 200; ++waited) {
        if (UdpCounter(lan->exec("c1", "cat /proc/net/snmp").out, "OutDatagrams") - sentBefore >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    Taken taken;
    module.Receive(1000, nullptr, 0, nullptr, &Taken::Take, &taken);
    EXPECT_EQ(taken.datagrams, count);
    EXPECT_EQ(taken.macs.size(), static_cast<size_t>(count));
    EXPECT_EQ(module.LostDatagrams(), 0u);
    // Each broadcast was refused by every socket but the one it fell to,
    // and by the one that counts them: as many errors as data sockets.
    const long long errors = UdpCounter(OwnSnmp(), "InErrors") - errorsBefore;
    EXPECT_EQ(errors, ByBroadcast() ? count * module.ReceiveSockets() : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, HeldBurst, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ByBroadcast" : "ToTheHost";
                         });

}  // namespace
