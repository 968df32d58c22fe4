// A rogue host on the LAN that answers the finder's requests with forged
// replies: another camera's hardware address with a wrong sequence number,
// the largest datagrams UDP carries, replies from the finder's own
// address, a flood of 100000 malformed replies, and a trickle of tiny
// datagrams that would hold a receive open. The registry keeps only the
// cameras' own first replies, memory stays bounded, searches and commands
// end on time, and no command takes a forged reply for an answer.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "Figures.h"
#include "LANDAPMgr.h"
#include "ScriptedPeer.h"
#include "WireTest.h"

namespace {

const uint8_t kMacA[6] = {0x00, 0x11, 0x22, 0x33, 0x88, 0x01};
const uint8_t kMacB[6] = {0x00, 0x11, 0x22, 0x33, 0x88, 0x02};
constexpr int kFloodCount = 100000;
// The largest payload an IPv4 UDP datagram can carry.
constexpr size_t kLargestDatagram = 65507;
constexpr double kSearchBound = 4.5;
// A refresh that hears only what is not its camera's answer listens each
// time for as long as one receive may last, twice its wait rounded up to
// whole seconds, then sends again: four attempts of each pass wait up to
// 2.3, 2.8, 3.3 and 3.8 s, so listen up to 6, 6, 8 and 8 s, twice over.
constexpr double kRefreshUnderAttackBound = 2 * (6 + 6 + 8 + 8);

size_t ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoul(line.substr(6));
    return 0;
}

// Standard output to /dev/null while it lives: the library prints a line
// for each malformed reply, and a flood's worth of them is no use in a log.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }

private:
    int saved;
};

enum class Attack { Forge, Flood, Trickle };

// The rogue on camera host 2: it hears every request and answers each one
// as `attack` says, to the requester's address and port.
class Rogue {
public:
    Rogue(const VirtualLan& lan, Attack attack)
        : attack(attack),
          own(lan.namespaceOf("f"), 0, VirtualLan::finderAddress()),
          peer(lan.namespaceOf("c2"), 62976, [this](const PeerDatagram& heard) { return Answer(heard); })
    {
        if (attack == Attack::Flood)
            flooder = std::thread([this] { Flood(); });
        if (attack == Attack::Trickle)
            flooder = std::thread([this] { Trickle(); });
    }
    ~Rogue()
    {
        stop = true;
        if (flooder.joinable())
            flooder.join();
    }
    int Answered() const { return answered; }

private:
    std::vector<PeerReply> Answer(const PeerDatagram& heard)
    {
        if (!heard.header().isRequest())
            return {};
        ++answered;
        if (attack == Attack::Forge)
            return Forge(heard);
        std::lock_guard<std::mutex> lock(mutex);
        target = heard.from;
        return {};
    }

    std::vector<PeerReply> Forge(const PeerDatagram& request)
    {
        const uint16_t sequence = request.header().sequence();
        const uint16_t command = request.header().command();
        // Camera A's address with the wrong sequence number, and a body
        // that would show if it were taken: the name "Forged" in device
        // information, 666 in every word of anything else.
        uint16_t bodyLength = command == 0xA1 ? 312 : command == 0xA3 ? 4 : 16;
        if (command == 0xAC)
            bodyLength = 100;
        std::vector<uint8_t> forged = ReplyHeader(uint16_t(sequence + 1), command, kMacA, 0,
                                                  bodyLength);
        forged.resize(22 + bodyLength, 0);
        if (command == 0xA1) {
            std::strcpy(reinterpret_cast<char*>(forged.data()) + 22 + 204, "Forged");
        } else {
            for (size_t at = 22; at + 4 <= forged.size(); at += 4)
                forged[at] = 0x9A, forged[at + 1] = 0x02;  // 666
        }
        std::vector<uint8_t> ghost = ReplyHeader(uint16_t(sequence - 1), 0xA1, kMacB, 0, 312);
        ghost.resize(334, 0);
        return {
            {forged, {}, nullptr},
            // The largest datagram there is, all of it garbage.
            {std::vector<uint8_t>(kLargestDatagram, 0xEE), {}, nullptr},
            // From the finder's own address: its own request, and a
            // discovery reply of a camera that is not there, with the
            // wrong number.
            {request.bytes, {}, &own},
            {ghost, {}, &own},
        };
    }

    sockaddr_in Target()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return target;
    }

    // Floods whoever asked last, from the first request on.
    void Flood()
    {
        // Malformed in turn: too short, shorter than it says, bad magic.
        std::vector<uint8_t> shortOne(10, 0xEE);
        std::vector<uint8_t> immature = ReplyHeader(0, 0xA1, kMacA, 0, 312);
        immature.resize(30);
        std::vector<uint8_t> badMagic = ReplyHeader(0, 0xA1, kMacA, 0, 0);
        badMagic[0] = 0x12;
        const std::vector<uint8_t>* kinds[] = {&shortOne, &immature, &badMagic};
        while (!stop && answered == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Paced to last about six seconds, longer than a search.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFloodCount && !stop; ++i) {
            peer.Send(*kinds[i % 3], Target());
            if (i % 1000 == 999)
                std::this_thread::sleep_until(start + std::chrono::milliseconds(60 * (i / 1000 + 1)));
        }
    }

    // One byte every 400 ms to whoever asked last: each restarts the idle
    // limit of a receive that gathers a reply, and it takes hundreds of
    // them to fill one.
    void Trickle()
    {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (answered == 0)
                continue;
            peer.Send(std::vector<uint8_t>(1, 0xEE), Target());
        }
    }

    const Attack attack;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::mutex mutex;
    sockaddr_in target = {};
    // A socket at the finder's own address, for replies that seem to come
    // from the finder itself.
    UdpSocket own;
    ScriptedPeer peer;
    std::thread flooder;
};

class HostilePeer : public WireTest {
protected:
    int CameraHosts() const override { return 2; }

    void SetUp() override
    {
        WireTest::SetUp();
        // The cameras answer late, so the rogue's replies come first.
        json a = Camera("00:11:22:33:88:01", "Alpha", "192.0.2.101");
        json b = Camera("00:11:22:33:88:02", "Bravo", "192.0.2.102");
        for (json* camera : {&a, &b}) {
            (*camera)["faults"] = {{"delayMs", 300}};
            (*camera)["clock"] = "20260102030405";
            (*camera)["resultValue"] = 7;
            (*camera)["password"] = "hostile-Secret-3";
        }
        StartCameras({a, b}, 1);
    }

    std::unique_ptr<Rogue> StartRogue(Attack attack) { return std::make_unique<Rogue>(*lan, attack); }

    // Searches and checks that exactly the two cameras are listed, with
    // their own information; returns how long the search took.
    double SearchFindsOnlyTheCameras(QVFFinderHandle finder)
    {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(QVFFinderSearch(finder, 0), 0);
        double took = SecondsSince(start);
        EXPECT_EQ(QVFGetCameraNum(finder), 2);
        for (int i = 0; i < QVFGetCameraNum(finder); ++i) {
            _QVFCamInfo info = {};
            uint32_t size = sizeof info;
            EXPECT_EQ(QVFGetCameraInfoL(finder, i, &info.header, &size), 0);
            EXPECT_TRUE(std::strcmp(info.cameraName, "Alpha") == 0 ||
                        std::strcmp(info.cameraName, "Bravo") == 0)
                << info.cameraName;
        }
        return took;
    }

    // Every kind of directed call to camera A, none of which may report the
    // rogue's values.
    void Commands(QVFFinderHandle finder, Figures& figures)
    {
        MAC_ADDR mac;
        std::memcpy(mac.addr, kMacA, 6);
        int index = QVFFindCameraIdxByMAC(finder, &mac);
        ASSERT_GE(index, 0);
        QVFSetFinderCamAuth(finder, index, "admin", "hostile-Secret-3");
        figures.Time("commit (action)", 36, [&](bool& wrong) {
            _QVFFinderResult result = {};
            bool ok = QVFCommitSettings(finder, index, &result, 1) == 0;
            wrong = result.resultValue == 666 || result.waitTime == 666 || result.failureCode == 666;
            return ok;
        });
        figures.Time("date and time (read)", 36, [&](bool& wrong) {
            _QVFDatetime clock = {};
            uint32_t size = sizeof clock;
            bool ok = QVFGetCameraDatetime(finder, index, &clock.header, &size) == 0;
            wrong = ok && clock.clockWord == 666;
            return ok;
        });
        figures.Time("camera information (refresh)", kRefreshUnderAttackBound, [&](bool& wrong) {
            _QVFCamInfo info = {};
            uint32_t size = sizeof info;
            bool ok = QVFGetCameraInfo(finder, index, &info.header, &size) == 0;
            wrong = std::strcmp(info.cameraName, "Forged") == 0;
            return ok;
        });
        figures.Time("credential check", 36, [&](bool& wrong) {
            // The camera refuses these credentials: an acceptance can only
            // be the rogue's.
            QVFSetFinderCamAuth(finder, index, "admin", "not-the-password");
            int result = QVFFinderVerifyAuth(finder, index);
            QVFSetFinderCamAuth(finder, index, "admin", "hostile-Secret-3");
            wrong = result == 0;
            return result == -2;
        });
        // What the registry holds afterwards is still the camera's own.
        _QVFCamInfo info = {};
        uint32_t size = sizeof info;
        ASSERT_EQ(QVFGetCameraInfoL(finder, index, &info.header, &size), 0);
        EXPECT_STREQ(info.cameraName, "Alpha");
    }

    // The calls of Commands() while the rogue attacks, the library's lines
    // out of the log.
    void CommandsUnder(Attack attack, QVFFinderHandle finder, Figures& figures)
    {
        std::unique_ptr<Rogue> rogue = StartRogue(attack);
        QuietStdout quiet;
        Commands(finder, figures);
    }

    // No call reported the rogue's values, and each ended within its bound
    // plus `slackSeconds`.
    static void ExpectEveryCallRight(const Figures& figures, double slackSeconds)
    {
        EXPECT_EQ(figures.WrongCameraCount(), 0);
        for (const auto& [kind, f] : figures.Calls())
            EXPECT_LE(f.maxSeconds, f.boundSeconds + slackSeconds) << kind;
    }
};

TEST_F(HostilePeer, ForgedRepliesDuringASearchAreNotListed)
{
    std::unique_ptr<Rogue> rogue = StartRogue(Attack::Forge);
    QVFFinderHandle finder = QVFCreateFinder();
    double took;
    {
        QuietStdout quiet;
        took = SearchFindsOnlyTheCameras(finder);
    }
    EXPECT_LE(took, kSearchBound);
    EXPECT_GE(rogue->Answered(), 1);
    QVFDestroyFinder(finder);
}

TEST_F(HostilePeer, SearchDuringAFloodEndsOnTimeInBoundedMemory)
{
    QVFFinderHandle finder = QVFCreateFinder();
    // A first search, so that what a search allocates is counted before.
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    std::unique_ptr<Rogue> rogue = StartRogue(Attack::Flood);
    size_t before = ResidentKiB();
    double took;
    {
        QuietStdout quiet;
        took = SearchFindsOnlyTheCameras(finder);
    }
    size_t after = ResidentKiB();
    rogue.reset();
    EXPECT_LE(took, kSearchBound);
    EXPECT_LE(after, before + 8 * 1024) << "KiB before " << before << ", after " << after;

    Figures figures("a rogue host floods 100000 malformed replies during a search");
    figures.Call("search lists only the two cameras", kSearchBound, !HasFailure(), took);
    figures.Note("resident memory growth (KiB)", std::to_string(long(after) - long(before)));
    QVFDestroyFinder(finder);
}

TEST_F(HostilePeer, CommandsNeverTakeAForgedReply)
{
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    Figures figures("a rogue host forges a reply to every command before the camera answers");
    CommandsUnder(Attack::Forge, finder, figures);
    ExpectEveryCallRight(figures, 1.0);
    QVFDestroyFinder(finder);
}

TEST_F(HostilePeer, CommandsDuringAFloodInBoundedMemory)
{
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    Figures figures("a rogue host floods 100000 malformed replies at every command");
    size_t before = ResidentKiB();
    CommandsUnder(Attack::Flood, finder, figures);
    size_t after = ResidentKiB();
    figures.Note("resident memory growth (KiB)", std::to_string(long(after) - long(before)));
    EXPECT_LE(after, before + 8 * 1024) << "KiB before " << before << ", after " << after;
    // A flood ends each call no later than the flood's own length plus the
    // call's bound.
    ExpectEveryCallRight(figures, 7.0);
    QVFDestroyFinder(finder);
}

TEST_F(HostilePeer, CommandsDuringATrickleEndWithinTheirBounds)
{
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    Figures figures("a rogue host sends one byte every 400 ms to whoever asked last");
    CommandsUnder(Attack::Trickle, finder, figures);
    ExpectEveryCallRight(figures, 1.0);
    QVFDestroyFinder(finder);
}

TEST_F(HostilePeer, ProviderLengthPastItsFieldReadsOnlyTheField)
{
    // A camera whose length byte claims 255 bytes of a 200-byte field that
    // it fills to the end, with no terminator.
    std::string providers = std::string(190, 'p') + ";" + std::string(9, 'q');
    json camera = Camera("00:11:22:33:88:03", "Long", "192.0.2.103");
    camera["ddnsProviders"] = providers;
    camera["providerListLength"] = 255;
    camera["password"] = "hostile-Secret-3";
    lan->stopCamsim(1);
    StartCameras({camera}, 1);
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    ASSERT_EQ(QVFSetFinderCamAuth(finder, 0, "admin", "hostile-Secret-3"), 0);
    int count = 0;
    ASSERT_EQ(QVFGetDDNSProvidersCount(finder, 0, &count), 0);
    EXPECT_EQ(count, 2);
    char name[128] = {};
    ASSERT_EQ(QVFGetDDNSProviderList(finder, 0, 1, name, sizeof name - 1), 0);
    EXPECT_STREQ(name, "qqqqqqqqq");
    QVFDestroyFinder(finder);
}

}  // namespace
