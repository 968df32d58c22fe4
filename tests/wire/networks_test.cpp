// Every network of the host: the search goes out of each adapter, each
// camera is listed once with the adapter it answered on, and everything
// done to a camera afterwards goes through that adapter.
#include <net/if.h>

#include <cstring>
#include <string>
#include <vector>

#include "QVFLANFinderLib.h"
#include "ScriptedPeer.h"
#include "WireTest.h"

namespace {

// The finder on two LANs: 192.0.2.0/24 on eth0 with camera host c1, and
// 198.51.100.0/24 on eth1 with camera host c2.
class Networks : public WireTest {
protected:
    LanLayout Layout() const override { return {{{"192.0.2", 1}, {"198.51.100", 1}}, DefaultRoute()}; }
    virtual int DefaultRoute() const { return 0; }

    void SetUp() override
    {
        WireTest::SetUp();
        finder = QVFCreateFinder();
    }
    void TearDown() override
    {
        QVFDestroyFinder(finder);
        WireTest::TearDown();
    }

    // Two cameras on each LAN.
    void StartTwoCamerasOnEachLan()
    {
        StartCameras({Camera("00:11:22:33:44:01", "A1", "192.0.2.101"),
                      Camera("00:11:22:33:44:02", "A2", "192.0.2.102")},
                     1);
        StartCameras({Camera("00:11:22:33:55:01", "B1", "198.51.100.101"),
                      Camera("00:11:22:33:55:02", "B2", "198.51.100.102")},
                     2);
    }

    std::string NameOf(int index)
    {
        _QVFCamInfo info;
        uint32_t size = sizeof info;
        EXPECT_EQ(QVFGetCameraInfoL(finder, index, &info.header, &size), 0);
        return info.cameraName;
    }

    // The camera's adapter: "name address".
    std::string AdapterOf(int index)
    {
        _QVFAdapterInfo adapter;
        if (QVFGetCameraAdapter(finder, index, &adapter) != 0)
            return "none";
        return std::string(adapter.name) + " " + adapter.ipAddress;
    }

    // The index of the camera with this name, or -1.
    int Find(const std::string& name)
    {
        for (int i = 0; i < QVFGetCameraNum(finder); ++i)
            if (NameOf(i) == name)
                return i;
        return -1;
    }

    // Discovery requests camsim on `host` heard.
    size_t DiscoveriesOn(int host) { return Received(host, 0xA1).size() - DirectedOn(host, 0xA1); }
    size_t DirectedOn(int host, int command)
    {
        size_t n = 0;
        for (const LoggedDatagram& d : Received(host, command))
            n += d.header().isForEveryCamera() ? 0 : 1;
        return n;
    }

    // How the last search used the adapter named (QVF_ADAPTER_*), or -1
    // when it is not listed.
    int UseOf(const std::string& name)
    {
        for (int i = 0; i < QVFGetAdapterNum(finder); ++i) {
            _QVFAdapterInfo adapter;
            if (QVFGetAdapterInfo(finder, i, &adapter) == 0 && name == adapter.name)
                return adapter.searched;
        }
        return -1;
    }

    int Search(const char* adapter = nullptr)
    {
        OutputCapture quiet;
        return adapter ? QVFFinderSearchAdapter(finder, adapter) : QVFFinderSearchAdapters(finder);
    }

    QVFFinderHandle finder = nullptr;
};

TEST_F(Networks, EveryLansCamerasAreListedEachWithItsAdapterFromOneRequestPerLan)
{
    StartTwoCamerasOnEachLan();
    ASSERT_EQ(Search(), 0);
    ASSERT_EQ(QVFGetCameraNum(finder), 4);
    for (const char* name : {"A1", "A2"})
        EXPECT_EQ(AdapterOf(Find(name)), "eth0 192.0.2.1") << name;
    for (const char* name : {"B1", "B2"})
        EXPECT_EQ(AdapterOf(Find(name)), "eth1 198.51.100.1") << name;

    // One request on each LAN, the same one.
    std::vector<LoggedDatagram> first = Received(1, 0xA1), second = Received(2, 0xA1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].bytes, second[0].bytes);
    EXPECT_EQ(first[0].peerIp, "192.0.2.1");
    EXPECT_EQ(second[0].peerIp, "198.51.100.1");

    // How the search used each adapter.
    int searched = 0;
    for (int i = 0; i < QVFGetAdapterNum(finder); ++i) {
        _QVFAdapterInfo adapter;
        ASSERT_EQ(QVFGetAdapterInfo(finder, i, &adapter), 0);
        if (adapter.searched == QVF_ADAPTER_SEARCHED) {
            ++searched;
            EXPECT_EQ(adapter.ifIndex, if_nametoindex(adapter.name)) << adapter.name;
        }
    }
    EXPECT_EQ(searched, 2);
}

TEST_F(Networks, TheOneRequestOfTheSearchFromTheAnyAddressStillGoesByTheDefaultRoute)
{
    StartTwoCamerasOnEachLan();
    OutputCapture quiet;
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    EXPECT_EQ(QVFGetCameraNum(finder), 2);
    EXPECT_EQ(Received(1, 0xA1).size(), 1u);
    EXPECT_EQ(Received(2, 0xA1).size(), 0u);
    // Each still knows the adapter it answered on.
    EXPECT_EQ(AdapterOf(0), "eth0 192.0.2.1");
}

TEST_F(Networks, ACameraOnTwoLansIsListedOnceOnTheAdapterThatHeardItFirst)
{
    json early = Camera("00:11:22:33:44:01", "Early", "192.0.2.101");
    json late = Camera("00:11:22:33:44:01", "Late", "198.51.100.101");
    late["faults"] = {{"discovery", {{"delayMs", 300}}}};
    StartCameras({early}, 1);
    StartCameras({late}, 2);
    OutputCapture output;
    ASSERT_EQ(QVFFinderSearchAdapters(finder), 0);
    std::string printed = output.Finish();
    ASSERT_EQ(QVFGetCameraNum(finder), 1);
    EXPECT_EQ(NameOf(0), "Early");
    EXPECT_EQ(AdapterOf(0), "eth0 192.0.2.1");
    // Kept as documented, and said once.
    EXPECT_EQ(CountLines(printed, "Camera 00:11:22:33:44:01 answered on eth0 from " +
                                      lan->cameraAddressOf(1) + " and on eth1 from " +
                                      lan->cameraAddressOf(2) + "; listed on eth0"),
              1)
        << printed;
}

TEST_F(Networks, AnAnswerFromThisHostIsNoCameraUnlessTheLoopbackAdapterIsSearched)
{
    StartTwoCamerasOnEachLan();
    // Any user of the finder's host may listen on the port and answer the
    // search, from the host's own address.
    const uint8_t mac[6] = {0x02, 0x10, 0xCA, 0x1, 0x0, 0x01};
    ScriptedPeer local(lan->namespaceOf("f"), 62976, [&](const PeerDatagram& heard) {
        std::vector<PeerReply> replies;
        if (heard.header().isRequest()) {
            std::vector<uint8_t> reply = ReplyHeader(heard.header().sequence(), 0xA1, mac, 0, 312);
            reply.resize(334, 0);
            replies.push_back({reply, {}, nullptr});
        }
        return replies;
    });
    OutputCapture output;
    ASSERT_EQ(QVFFinderSearchAdapters(finder), 0);
    std::string printed = output.Finish();
    EXPECT_EQ(QVFGetCameraNum(finder), 4);
    for (const char* own : {"192.0.2.1", "198.51.100.1"})
        EXPECT_EQ(CountLines(printed, std::string("Answer from ") + own +
                                          " passed over: it came from this host, not a camera "
                                          "on the network"),
                  1)
            << printed;

    // Searched by name, the loopback adapter asks this host itself, and the
    // camera it finds there is worked through it.
    ASSERT_EQ(Search("lo"), 0);
    ASSERT_EQ(QVFGetCameraNum(finder), 1);
    EXPECT_EQ(AdapterOf(0), "lo ");
    const size_t heard = local.Heard().size();
    _QVFCamInfo info;
    uint32_t size = sizeof info;
    QVFGetCameraInfo(finder, 0, &info.header, &size);
    EXPECT_GT(local.WaitUntilHeard(heard + 1, std::chrono::seconds(2)).size(), heard);
}

TEST_F(Networks, ACameraIsWorkedThroughItsOwnAdapter)
{
    // Fresh from the box on the second LAN, with an address of no LAN here.
    StartCameras({Camera("00:11:22:33:44:01", "Near", "192.0.2.101")}, 1);
    StartCameras({Camera("00:11:22:33:55:01", "Fresh", "203.0.113.50")}, 2);
    ASSERT_EQ(Search(), 0);
    int fresh = Find("Fresh");
    ASSERT_GE(fresh, 0);

    _QVFCamInfo info;
    uint32_t size = sizeof info;
    _QVFFinderResult result;
    int refreshed, committed;
    {
        OutputCapture quiet;
        refreshed = QVFGetCameraInfo(finder, fresh, &info.header, &size);
        QVFSetFinderCamAuth(finder, fresh, "admin", "");
        committed = QVFCommitSettings(finder, fresh, &result, 1);
    }
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(DirectedOn(2, 0xA1), 1u);
    EXPECT_EQ(DirectedOn(2, 0xC0), 1u);
    // Nothing of it on the first LAN, where the default route is.
    EXPECT_EQ(DirectedOn(1, -1), 0u);

    // The free address is on its adapter's network.
    char text[16] = {};
    short textSize = sizeof text;
    int suggested;
    {
        OutputCapture quiet;
        suggested = QVFGetFreeIP(finder, fresh, text, &textSize);
    }
    EXPECT_EQ(suggested, 0);
    EXPECT_STREQ(text, "198.51.100.2");
}

TEST_F(Networks, OneNamedAdapterIsSearchedAlone)
{
    StartTwoCamerasOnEachLan();
    ASSERT_EQ(Search("eth1"), 0);
    EXPECT_EQ(QVFGetCameraNum(finder), 2);
    EXPECT_GE(Find("B1"), 0);
    EXPECT_EQ(Received(1, 0xA1).size(), 0u);
    EXPECT_EQ(Search("eth7"), -1);
    EXPECT_EQ(QVFGetCameraNum(finder), 0);
    EXPECT_EQ(QVFFinderSearchAdapter(finder, nullptr), -3);

    // Several named: those and no other.
    const char* both[] = {"eth1", "eth0"};
    {
        OutputCapture quiet;
        EXPECT_EQ(QVFFinderSearchAdapterList(finder, both, 2), 0);
    }
    EXPECT_EQ(QVFGetCameraNum(finder), 4);
    EXPECT_EQ(Received(1, 0xA1).size(), 1u);
    const char* withANull[] = {"eth0", nullptr};
    EXPECT_EQ(QVFFinderSearchAdapterList(finder, withANull, 2), -3);
    EXPECT_EQ(QVFFinderSearchAdapterList(finder, both, 0), -3);
}

TEST_F(Networks, AnAdapterThatCannotBeSearchedIsLeftOutWithALine)
{
    StartTwoCamerasOnEachLan();
    ProcessResult down = lan->exec("f", "ip addr flush dev eth1");
    ASSERT_EQ(down.status, 0) << down.out;
    OutputCapture output;
    EXPECT_EQ(QVFFinderSearchAdapters(finder), 0);
    std::string printed = output.Finish();
    EXPECT_EQ(QVFGetCameraNum(finder), 2);
    EXPECT_EQ(CountLines(printed, "Adapter eth1 skipped: no IPv4 address"), 1) << printed;

    ASSERT_EQ(lan->exec("f", "ip link set eth1 down").status, 0);
    OutputCapture again;
    EXPECT_EQ(QVFFinderSearchAdapters(finder), 0);
    printed = again.Finish();
    EXPECT_EQ(CountLines(printed, "Adapter eth1 skipped: not up"), 1) << printed;
    EXPECT_EQ(UseOf("eth1"), QVF_ADAPTER_NOT_UP);
}

// Datagrams to the LANDAP port leaving the finder host by each adapter,
// counted where the host sends them, before the link can drop them.
class SentCounter {
public:
    explicit SentCounter(const VirtualLan& lan) : lan(lan)
    {
        ProcessResult made = lan.exec("f", "nft -f - <<'EOF'\n"
                                           "table ip sent {\n"
                                           "  chain out {\n"
                                           "    type filter hook output priority 0; policy accept;\n"
                                           "    oifname \"eth0\" udp dport 62976 counter\n"
                                           "    oifname \"eth1\" udp dport 62976 counter\n"
                                           "  }\n"
                                           "}\n"
                                           "EOF\n");
        EXPECT_EQ(made.status, 0) << made.out;
    }

    // Datagrams counted out of `adapter` so far, or -1 if unreadable.
    int Out(const std::string& adapter) const
    {
        ProcessResult listed = lan.exec("f", "nft list chain ip sent out");
        const std::string rule = "oifname \"" + adapter + "\" udp dport 62976 counter packets ";
        size_t at = listed.out.find(rule);
        return at == std::string::npos ? -1 : std::stoi(listed.out.substr(at + rule.size()));
    }

private:
    const VirtualLan& lan;
};

TEST_F(Networks, AnAdapterWithoutCarrierIsReportedAndNothingLeavesThroughIt)
{
    StartTwoCamerasOnEachLan();
    // eth1 stays up with its address; its cable is pulled at the far end.
    RunOptions merged;
    merged.mergeErrors = true;
    ProcessResult pulled =
        RunCommand(Command({"ip", "link", "set", "v-f1", "down"}, lan->namespaceOf("lan")), merged);
    ASSERT_EQ(pulled.status, 0) << pulled.out;
    ProcessResult lost = lan->exec("f", "for i in $(seq 100); do ip -o link show eth1 | "
                                        "grep -Eq 'NO-CARRIER.*state (DOWN|LOWERLAYERDOWN)' && exit 0; "
                                        "sleep 0.05; done; "
                                        "ip -o link show eth1; exit 1");
    ASSERT_EQ(lost.status, 0) << lost.out;
    const SentCounter sent(*lan);

    OutputCapture output;
    EXPECT_EQ(QVFFinderSearchAdapters(finder), 0);
    std::string printed = output.Finish();
    EXPECT_EQ(QVFGetCameraNum(finder), 2);
    EXPECT_EQ(CountLines(printed, "Adapter eth1 skipped: no carrier"), 1) << printed;
    EXPECT_EQ(UseOf("eth1"), QVF_ADAPTER_NO_CARRIER);

    // Named alone it is not searched either.
    {
        OutputCapture quiet;
        EXPECT_EQ(QVFFinderSearchAdapter(finder, "eth1"), -1);
    }
    EXPECT_EQ(sent.Out("eth0"), 1) << "the count sees what is sent";
    EXPECT_EQ(sent.Out("eth1"), 0);
}

// The default route over an empty LAN, or none at all.
class NetworksOverAnEmptyDefaultRoute : public Networks {
protected:
    LanLayout Layout() const override { return {{{"192.0.2", 0}, {"198.51.100", 1}}, 0}; }
};

TEST_F(NetworksOverAnEmptyDefaultRoute, CamerasBehindTheOtherAdapterAreFound)
{
    StartCameras({Camera("00:11:22:33:55:01", "B1", "198.51.100.101")}, 1);
    {
        OutputCapture quiet;
        EXPECT_EQ(QVFFinderSearch(finder, 0), -1) << "the one request went out of eth0";
    }
    EXPECT_EQ(Search(), 0);
    EXPECT_EQ(QVFGetCameraNum(finder), 1);
}

class NetworksWithoutADefaultRoute : public Networks {
protected:
    int DefaultRoute() const override { return -1; }
};

TEST_F(NetworksWithoutADefaultRoute, EveryLanIsSearchedAllTheSame)
{
    StartTwoCamerasOnEachLan();
    OutputCapture output;
    EXPECT_EQ(QVFFinderSearch(finder, 0), -1);
    std::string printed = output.Finish();
    EXPECT_EQ(CountLines(printed, "sendto iRet = -1, errno = 101"), 1) << printed;
    EXPECT_EQ(Search(), 0);
    EXPECT_EQ(QVFGetCameraNum(finder), 4);
}

// A DHCP server on the second LAN only.
class NetworksWithADhcpServer : public Networks {
protected:
    void TearDown() override
    {
        Networks::TearDown();
        lan.reset();
        std::system(("rm -rf " + dir).c_str());
    }
    std::string dir;
};

TEST_F(NetworksWithADhcpServer, TheProbeAsksTheCamerasOwnNetwork)
{
    StartCameras({Camera("00:11:22:33:44:01", "Near", "192.0.2.101")}, 1);
    StartCameras({Camera("00:11:22:33:55:01", "Far", "198.51.100.101")}, 2);
    dir = "/tmp/" + lan->name() + "-dnsmasq";
    ProcessResult started = lan->exec(
        "c2", "mkdir -p " + dir + " && dnsmasq --conf-file=/dev/null --port=0 --interface=eth0 "
              "--bind-interfaces --no-ping --dhcp-range=198.51.100.100,198.51.100.150,255.255.255.0 "
              "--dhcp-leasefile=" + dir + "/leases --pid-file=" + dir + "/pid");
    ASSERT_EQ(started.status, 0) << started.out;
    ASSERT_EQ(Search(), 0);

    char text[16] = {};
    short size = sizeof text;
    int far, near;
    const int farIndex = Find("Far"), nearIndex = Find("Near");
    {
        OutputCapture quiet;
        far = QVFDHCPDiscover(finder, farIndex, text, &size);
        short nearSize = sizeof text;
        char nearText[16];
        near = QVFDHCPDiscover(finder, nearIndex, nearText, &nearSize);
    }
    EXPECT_EQ(far, 0);
    EXPECT_STREQ(text, "198.51.100.12");
    EXPECT_EQ(near, -7);
}

}  // namespace
