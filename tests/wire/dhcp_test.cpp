// The DHCP server probe against real servers (dnsmasq, busybox udhcpd) on
// the virtual LAN, and the suggested free address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChildCall.h"
#include "ScriptedPeer.h"
#include "WireTest.h"

namespace {

// Probes a virtual LAN for a DHCP server and asks for a free address, with the server played by a
// real daemon, by a scripted peer or by nobody. A typical test starts its servers inside the
// hosts' namespaces, then calls FindTheCamera so that index 0 is valid, and then probes from the
// finder host. The start helpers note their scratch directories in dirs, which TearDown deletes
// once the base class has taken the LAN down. The last test works without a LAN, on a finder that
// has never searched.
class Dhcp : public FinderTest {
protected:
    // Two hosts let two DHCP servers compete on one LAN, on c1 and c2.
    int CameraHosts() const override { return 2; }

    // dnsmasq as it comes, serving part of the LAN's subnet from `host`.
    void StartDnsmasq(int host, const std::string& extra = "")
    {
        // The LAN's name and the host number are both in the path, so two servers in one test keep
        // separate lease and pid files.
        std::string dir = "/tmp/" + lan->name() + "-dnsmasq-c" + std::to_string(host);
        // The empty configuration keeps the machine's own dnsmasq settings out, and port 0 turns
        // its DNS service off. dnsmasq goes to the background once it is set up, so the command
        // returns while the server keeps running.
        ProcessResult r = lan->exec(
            "c" + std::to_string(host),
            "mkdir -p " + dir + " && dnsmasq --conf-file=/dev/null --port=0 --interface=eth0 "
            "--bind-interfaces --dhcp-range=192.0.2.100,192.0.2.150,255.255.255.0 "
            "--dhcp-leasefile=" + dir + "/leases --pid-file=" + dir + "/pid " + extra);
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(r.status, 0) << r.out;
        dirs.push_back(dir);
    }
    void TearDown() override
    {
        FinderTest::TearDown();  // removes the LAN and every process in it
        std::error_code ignored;
        // The servers must be gone by now, or they could still write into these directories. The
        // error_code overload keeps a failed removal from throwing out of TearDown.
        for (const std::string& dir : dirs)
            std::filesystem::remove_all(dir, ignored);
    }
    // busybox's udhcpd, serving another part of the subnet from `host`.
    void StartUdhcpd(int host)
    {
        std::string dir = "/tmp/" + lan->name() + "-udhcpd-c" + std::to_string(host);
        // udhcpd reads its settings from a file, so printf writes one first. The doubled
        // backslashes reach the shell as \n, which printf turns into line ends.
        ProcessResult r = lan->exec(
            "c" + std::to_string(host),
            "mkdir -p " + dir + " && printf 'start 192.0.2.160\\nend 192.0.2.170\\n"
            "interface eth0\\nlease_file " + dir + "/leases\\npidfile " + dir + "/pid\\n' > " +
                dir + "/conf && touch " + dir + "/leases && udhcpd -S " + dir + "/conf");
        ASSERT_EQ(r.status, 0) << r.out;
        dirs.push_back(dir);
    }
    // The probe and the free address both take a camera index, and without a found camera they
    // return -1 before any question of servers arises.
    void FindTheCamera() { FindCamera(Camera(kMac, "Cam", "192.0.2.101")); }

    // QVFDHCPDiscover for camera 0: the server named, or the result code.
    struct Probe {
        // Holds the address after result 0, otherwise text such as "result -7", so one comparison
        // checks code and address together and a failure shows the code.
        std::string server;
        double seconds;
        std::string printed;
    };
    Probe RunProbe()
    {
        // Sixteen bytes hold the longest dotted address, 15 characters, and its terminator.
        char text[16] = {};
        short size = sizeof text;
        OutputCapture output;
        auto start = std::chrono::steady_clock::now();
        int result = QVFDHCPDiscover(finder, 0, text, &size);
        // Taken before the capture is finished, so that collecting the output does not count as
        // probe time.
        double seconds = SecondsSince(start);
        return {result == 0 ? std::string(text) : "result " + std::to_string(result), seconds,
                output.Finish()};
    }

    // Paths that TearDown removes. Plain files may be added too, as the packet capture test does,
    // since remove_all deletes either kind.
    std::vector<std::string> dirs;
};

TEST_F(Dhcp, ServerThatChecksTheAddressFirstIsStillFound)
{
    StartDnsmasq(1);  // pings the address it will offer: answers after about 3 s
    FindTheCamera();
    char text[16];
    short size = sizeof text;
    OutputCapture output;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QVFDHCPDiscover(finder, 0, text, &size), 0);
    double took = SecondsSince(start);
    std::string printed = output.Finish();
    EXPECT_STREQ(text, VirtualLan::cameraAddress(1).c_str());
    // On success the size counts the terminator as well as the characters.
    EXPECT_EQ(size, short(VirtualLan::cameraAddress(1).size() + 1));
    EXPECT_LT(took, 9.0);
    EXPECT_EQ(CountLines(printed, "No DHCP Server!"), 0);

    // Too small: the size needed and an untouched buffer.
    std::strcpy(text, "keep");
    size = 5;
    EXPECT_EQ(QVFDHCPDiscover(finder, 0, text, &size), -4);
    EXPECT_EQ(size, short(VirtualLan::cameraAddress(1).size() + 1));
    EXPECT_STREQ(text, "keep");
}

TEST_F(Dhcp, FirstServerToAnswerIsReported)
{
    // The slow server is started first, so the order of starting cannot explain why host 2 is
    // reported.
    StartDnsmasq(1);               // checks first, about 3 s
    StartDnsmasq(2, "--no-ping");  // answers at once
    FindTheCamera();
    char text[16];
    short size = sizeof text;
    EXPECT_EQ(QVFDHCPDiscover(finder, 0, text, &size), 0);
    EXPECT_STREQ(text, VirtualLan::cameraAddress(2).c_str());
}

TEST_F(Dhcp, ServerThatAnswersAtOnceIsKnownInWellUnderASecond)
{
    StartDnsmasq(1, "--no-ping");
    FindTheCamera();
    Probe probe = RunProbe();
    EXPECT_EQ(probe.server, VirtualLan::cameraAddress(1)) << probe.printed;
    EXPECT_LT(probe.seconds, 1.0) << "the probe ends at the first answer";
}

TEST_F(Dhcp, BusyboxServerIsFound)
{
    StartUdhcpd(1);
    FindTheCamera();
    Probe probe = RunProbe();
    EXPECT_EQ(probe.server, VirtualLan::cameraAddress(1)) << probe.printed;
}

TEST_F(Dhcp, DatagramsThatAnswerNoDiscoverAreNoServer)
{
    FindTheCamera();
    // A host on the LAN sends to the client port whatever it likes: text,
    // a request of its own, a reply to another client or another request,
    // and replies right in all but the magic cookie that makes them DHCP.
    ScriptedPeer noise(lan->namespaceOf("c1"), 67, [](const PeerDatagram& probe) {
        std::vector<PeerReply> replies;
        // The cookie ends at byte 240 (236 + 4). A shorter datagram could not take the edits below
        // without writing past its end.
        if (probe.bytes.size() < 240)
            return replies;
        const sockaddr_in client = SocketAddress("255.255.255.255", 68);
        const char text[] = "offer";
        replies.push_back({std::vector<uint8_t>(text, text + sizeof text), client, nullptr});
        replies.push_back({probe.bytes, client, nullptr});  // the DISCOVER itself, a BOOTREQUEST
        std::vector<uint8_t> otherClient = probe.bytes;
        // Operation 2 marks a reply. With it set, the copy differs from a proper answer in the
        // hardware address and no longer in its direction.
        otherClient[0] = 2;
        otherClient[28] ^= 0xFF;  // another hardware address
        replies.push_back({otherClient, client, nullptr});
        std::vector<uint8_t> otherXid = probe.bytes;
        otherXid[0] = 2;
        // Byte 4 starts the transaction number. Flipping all its bits is sure to change it: 0x83
        // becomes 0x7C.
        otherXid[4] ^= 0xFF;
        replies.push_back({otherXid, client, nullptr});
        // One cookie is blank and the other differs from 63 82 53 63 in its last byte alone, which
        // catches a comparison that stops early.
        for (const std::vector<uint8_t>& cookie :
             {std::vector<uint8_t>{0, 0, 0, 0}, std::vector<uint8_t>{0x63, 0x82, 0x53, 0x62}}) {
            std::vector<uint8_t> otherCookie = probe.bytes;
            otherCookie[0] = 2;
            std::copy(cookie.begin(), cookie.end(), otherCookie.begin() + 236);
            replies.push_back({otherCookie, client, nullptr});
        }
        return replies;
    });
    Probe probe = RunProbe();
    // Without this check, -7 could also mean that the probe never arrived and the noise was never
    // sent. The exact count also shows that one DISCOVER went out.
    EXPECT_EQ(noise.Heard().size(), 1u) << "the probe reached the host";
    EXPECT_EQ(probe.server, "result -7") << probe.printed;
    EXPECT_EQ(CountLines(probe.printed, "No DHCP Server!"), 1) << probe.printed;
}

TEST_F(Dhcp, ProbeSharesThePortWithAHostsDhcpClient)
{
    StartDnsmasq(1, "--no-ping");
    FindTheCamera();
    // A DHCP client of the finder host holds port 68 as such clients do.
    int client = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    // On Linux two UDP sockets share a port when both set this option before binding, so the probe
    // has to set it on its own socket too. The DISCOVER asks for a broadcast reply, and a
    // broadcast reaches both sockets.
    setsockopt(client, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(68);
    ASSERT_EQ(bind(client, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    Probe probe = RunProbe();
    close(client);
    EXPECT_EQ(probe.server, VirtualLan::cameraAddress(1)) << probe.printed;
}

TEST_F(Dhcp, ProbeThatMayNotListenSaysWhyAndIsNoAnswerOfTheNetwork)
{
    // A server that would answer at once is running, so the failure must come from the missing
    // permission and not from a silent network.
    StartDnsmasq(1, "--no-ping");
    FindTheCamera();
    // As a desktop user: port 68 is for root.
    ChildCall call(
        [&] {
            char text[16];
            short size = sizeof text;
            return QVFDHCPDiscover(finder, 0, text, &size) == -1 ? 0 : 1;
        },
        ChildCall::As::DesktopUser);
    const int status = call.Wait();
    const std::string& printed = call.Printed();
    EXPECT_EQ(status, 0) << "-1, not -7: " << printed;
    EXPECT_EQ(CountLines(printed, "The DHCP probe cannot listen on port 68: Permission denied "
                                  "(it needs root, or the capability CAP_NET_BIND_SERVICE)"),
              1)
        << printed;
    EXPECT_EQ(CountLines(printed, "No DHCP Server!"), 0) << printed;
}

TEST_F(Dhcp, NoServerIsMinusSevenWithSizeZero)
{
    FindTheCamera();
    char text[16] = "keep";
    short size = sizeof text;
    OutputCapture output;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QVFDHCPDiscover(finder, 0, text, &size), -7);
    double took = SecondsSince(start);
    std::string printed = output.Finish();
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(CountLines(printed, "No DHCP Server!"), 1) << printed;
    // With nobody answering, the probe listens to the end of its time. The lower bound shows that
    // it did not give up early.
    EXPECT_GE(took, 3.0);
    EXPECT_LT(took, 5.0);
}

TEST_F(Dhcp, DiscoverIsTheFixedThreeHundredBytesFromTheAdaptersAddress)
{
    FindTheCamera();
    // A null handler makes the peer record what it hears and send nothing back.
    const ScriptedPeer server(lan->namespaceOf("c1"), 67, nullptr);
    char text[16];
    short size = sizeof text;
    // The result does not matter here, because the test judges the datagram that was sent.
    QVFDHCPDiscover(finder, 0, text, &size);
    const std::vector<PeerDatagram> heard = server.WaitUntilHeard(1, std::chrono::seconds(5));
    ASSERT_FALSE(heard.empty());
    const std::vector<uint8_t>& got = heard[0].bytes;
    ASSERT_EQ(got.size(), 300u);
    EXPECT_EQ(ntohs(heard[0].from.sin_port), 68);

    // If sysfs does not give the adapter's address, sed cuts it out of the output of ip link.
    ProcessResult link = lan->exec("f", "cat /sys/class/net/eth0/address 2>/dev/null || "
                                        "ip -o link show eth0 | sed 's/.*link.ether \\([^ ]*\\).*/\\1/'");
    unsigned mac[6];
    ASSERT_EQ(sscanf(link.out.c_str(), "%x:%x:%x:%x:%x:%x", &mac[0], &mac[1], &mac[2], &mac[3],
                     &mac[4], &mac[5]),
              6)
        << link.out;
    // Starting from zeros means that a stray byte in any field not filled in below makes the
    // comparison fail.
    std::vector<uint8_t> expected(300, 0);
    // A request over Ethernet with a six-byte address, then transaction number 0x837832E8. The
    // 0x80 near the end is the broadcast flag, which asks the server to broadcast its reply.
    const uint8_t head[] = {1, 1, 6, 0, 0x83, 0x78, 0x32, 0xE8, 0, 0, 0x80, 0x00};
    std::memcpy(expected.data(), head, sizeof head);
    for (int i = 0; i < 6; ++i)
        expected[28 + i] = static_cast<uint8_t>(mac[i]);
    // The magic cookie, then option 0x35 of length 1 with value 1 (DISCOVER), then the end mark.
    // They fill bytes 236 to 243, and 244 to 299 stay zero as padding.
    const uint8_t tail[] = {0x63, 0x82, 0x53, 0x63, 0x35, 0x01, 0x01, 0xFF};
    std::memcpy(expected.data() + 236, tail, sizeof tail);
    EXPECT_EQ(Hex(got), Hex(expected));
}

TEST_F(Dhcp, PacketDecoderReadsAValidDiscover)
{
    FindTheCamera();
    std::string capture = "/tmp/" + lan->name() + "-probe.pcap";
    dirs.push_back(capture);
    // One packet, then tshark ends by itself and the capture is complete.
    ProcessResult started = lan->exec(
        "f", "setsid tshark -i eth0 -f 'udp port 67' -c 1 -a duration:20 -w " + capture +
                 " >/dev/null 2>" + capture + ".log & echo $! >" + capture + ".pid; "
                 "for i in $(seq 100); do grep -q Capturing " + capture + ".log && exit 0; "
                 "sleep 0.1; done; exit 1");
    ASSERT_EQ(started.status, 0) << started.out;
    dirs.push_back(capture + ".log");
    dirs.push_back(capture + ".pid");

    // tshark says it is capturing a moment before it is: probe until the
    // capture has its packet and tshark has ended.
    bool captured = false;
    for (int attempt = 0; attempt < 3 && !captured; ++attempt) {
        char text[16];
        short size = sizeof text;
        EXPECT_EQ(QVFDHCPDiscover(finder, 0, text, &size), -7);
        // kill -0 sends no signal and just tests whether the process exists. The loop gives tshark
        // 2 s to end before the next probe is tried.
        captured = lan->exec("f", "pid=$(cat " + capture + ".pid); for i in $(seq 20); do "
                                  "kill -0 $pid 2>/dev/null || exit 0; sleep 0.1; done; exit 1")
                       .status == 0;
    }
    ASSERT_TRUE(captured);
    ProcessResult decoded =
        lan->exec("f", "tshark -r " + capture +
                           " -T fields -e dhcp.option.dhcp -e dhcp.hw.mac_addr -e dhcp.flags.bc "
                           "-e dhcp.id -e udp.length 2>/dev/null; cat /sys/class/net/eth0/address");
    ASSERT_EQ(decoded.status, 0) << decoded.out;
    std::istringstream lines(decoded.out);
    std::string fields, mac;
    std::getline(lines, fields);
    std::getline(lines, mac);
    // The UDP length is 308: the 300 bytes of the DISCOVER and 8 of UDP header. tshark separates
    // the fields with tabs.
    EXPECT_EQ(fields, "1\t" + mac + "\t1\t0x837832e8\t308") << decoded.out;
}

TEST_F(Dhcp, FreeAddressFollowsTheSizeRulesAndNeedsHostBits)
{
    char text[16] = "keep";
    short size = sizeof text;
    EXPECT_EQ(QVFGetFreeIP(finder, 0, text, &size), -1);  // no handle yet: parameter error

    FindTheCamera();
    size = sizeof text;
    EXPECT_EQ(QVFGetFreeIP(finder, 0, text, &size), 0);
    EXPECT_STREQ(text, "192.0.2.2");
    EXPECT_EQ(size, 10);
    size = 9;
    EXPECT_EQ(QVFGetFreeIP(finder, 0, text, &size), -4);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(QVFGetFreeIP(finder, 1, text, &size), -1);
    EXPECT_EQ(QVFGetFreeIP(finder, 0, nullptr, &size), -3);
    EXPECT_EQ(QVFDHCPDiscover(finder, 0, text, nullptr), -3);

    // A host mask leaves nothing to suggest.
    ProcessResult r = lan->exec("f", "ip addr del 192.0.2.1/24 dev eth0 && "
                                     "ip addr add 192.0.2.1/32 broadcast 192.0.2.1 dev eth0 && "
                                     "ip route add default dev eth0");
    ASSERT_EQ(r.status, 0) << r.out;
    // The search must still find the camera, or the call below would return -1 for the index
    // instead of -7 for the mask.
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    size = sizeof text;
    EXPECT_EQ(QVFGetFreeIP(finder, 0, text, &size), -7);
    EXPECT_EQ(size, 0);
}

TEST(DhcpWithoutSearch, EveryCameraIndexIsMinusOne)
{
    QVFFinderHandle finder = QVFCreateFinder();
    char text[16];
    short size = sizeof text;
    EXPECT_EQ(QVFGetFreeIP(finder, 0, text, &size), -1);
    EXPECT_EQ(QVFDHCPDiscover(finder, 0, text, &size), -1);
    // A size of 0 would be too small for an address, yet the answer is -1 and not -4: the index is
    // judged before the size.
    size = 0;
    EXPECT_EQ(QVFGetFreeIP(finder, 0, text, &size), -1);
    QVFDestroyFinder(finder);
}

}  // namespace
