// The broadcast transport's send and receive rules, with a peer socket on a
// camera host of the virtual LAN.
#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "BCModule.h"
#include "WireTest.h"

namespace {

using Clock = std::chrono::steady_clock;

class Transport : public WireTest {
protected:
    void SetUp() override
    {
        WireTest::SetUp();
        peer = SocketOnHost(1, 62976);
    }
    void TearDown() override
    {
        close(peer);
        WireTest::TearDown();
    }

    // Sends `sizes` datagrams of that many bytes to the module's port, the
    // first after `delayMs`, then each `gapMs` after the one before.
    std::thread SendLater(const CBCModule& module, std::vector<size_t> sizes, int delayMs = 100,
                          int gapMs = 0, int fd = -1)
    {
        std::vector<std::vector<uint8_t>> datagrams;
        for (size_t size : sizes)
            datagrams.emplace_back(size, static_cast<uint8_t>(size));
        return SendBytesLater(module, datagrams, delayMs, gapMs, fd);
    }
    // The same with datagrams of these bytes.
    std::thread SendBytesLater(const CBCModule& module,
                               std::vector<std::vector<uint8_t>> datagrams, int delayMs = 100,
                               int gapMs = 0, int fd = -1)
    {
        uint16_t port = module.BoundPort();
        if (fd == -1)
            fd = peer;
        return std::thread([fd, port, datagrams, delayMs, gapMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = inet_addr(VirtualLan::finderAddress().c_str());
            for (const std::vector<uint8_t>& data : datagrams) {
                sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            }
        });
    }

    // Receives one datagram on the peer socket, or returns empty.
    std::vector<uint8_t> PeerReceive(sockaddr_in* from = nullptr)
    {
        timeval wait = {3, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::vector<uint8_t> data(2048);
        sockaddr_in sender = {};
        socklen_t length = sizeof sender;
        ssize_t got = recvfrom(peer, data.data(), data.size(), 0,
                               reinterpret_cast<sockaddr*>(&sender), &length);
        data.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (from)
            *from = sender;
        return data;
    }

    int peer = -1;
};

struct GatherCase {
    const char* what;
    unsigned long outLen;
    std::vector<size_t> datagrams;
    int expectedResult;
    bool waitsForIdleLimit;
};

TEST_F(Transport, GatheringEndsAtTheRequestedLengthOr106BytesOrTheIdleLimit)
{
    const GatherCase cases[] = {
        {"exact length", 38, {38}, 38, false},
        {"short reply", 38, {26}, 26, true},
        {"two datagrams make it whole", 38, {22, 16}, 38, false},
        {"106 bytes complete a longer wait", 200, {106}, 106, false},
        {"long datagram is cut to the length", 38, {100}, 38, false},
    };
    for (const GatherCase& c : cases) {
        CBCModule module;
        ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
        std::thread sender = SendLater(module, c.datagrams);
        std::vector<uint8_t> out(c.outLen, 0xEE);
        auto start = Clock::now();
        int result = module.Receive(1000, out.data(), c.outLen, nullptr, nullptr, nullptr);
        double took = SecondsSince(start);
        sender.join();
        module.Destroy();

        EXPECT_EQ(result, c.expectedResult) << c.what;
        if (c.waitsForIdleLimit) {
            EXPECT_GE(took, 1.0) << c.what;
        } else {
            EXPECT_LT(took, 0.9) << c.what;
        }
        // The first datagram's bytes lead the buffer; nothing past the
        // result was written.
        EXPECT_EQ(out[0], static_cast<uint8_t>(c.datagrams[0])) << c.what;
        if (static_cast<unsigned long>(result) < c.outLen) {
            EXPECT_EQ(out[static_cast<size_t>(result)], 0xEE) << c.what;
        }
    }
}

// A reply spread over datagrams is whole once its header and the body
// length the header announces are in; 106 bytes still complete it first.
TEST_F(Transport, MultiDatagramReceiveEndsOnceTheAnnouncedBodyIsIn)
{
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x01};
    struct Case {
        const char* what;
        uint16_t announced;  // bodyLength of the first datagram's header
        std::vector<size_t> more;  // the datagrams after the header, by size
        int expectedResult;
    };
    const Case cases[] = {
        {"header and body in three datagrams", 40, {30, 10}, 62},
        {"106 bytes before the announced body", 200, {84}, 106},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> datagrams = {ReplyHeader(1, 0xAE, mac, 0, c.announced)};
        for (size_t size : c.more)
            datagrams.emplace_back(size, 0x5A);
        for (bool announcedRule : {true, false}) {
            CBCModule module;
            ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
            std::thread sender = SendBytesLater(module, datagrams, 100, 20);
            std::vector<uint8_t> out(746, 0xEE);
            auto start = Clock::now();
            int result = announcedRule ? module.ReceiveWSSI(1000, out.data(), out.size())
                                       : module.Receive(1000, out.data(), out.size(), nullptr,
                                                        nullptr, nullptr);
            double took = SecondsSince(start);
            sender.join();
            EXPECT_EQ(result, c.expectedResult) << c.what;
            EXPECT_EQ(out[20], c.announced & 0xFF) << c.what;
            // Without the rule only 106 bytes end it before the idle limit.
            if (announcedRule || c.expectedResult == 106)
                EXPECT_LT(took, 0.9) << c.what << (announcedRule ? " (announced)" : "");
            else
                EXPECT_GE(took, 1.0) << c.what;
        }
    }
}

TEST_F(Transport, IdleLimitEndsOnTheFirstWholeSecondThatReachesIt)
{
    struct Limit {
        unsigned long ms;
        double seconds;
    };
    for (Limit limit : {Limit{0, 1.0}, Limit{1000, 1.0}, Limit{1800, 2.0}, Limit{3000, 3.0}}) {
        CBCModule module;
        ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
        unsigned char out[38];
        auto start = Clock::now();
        EXPECT_EQ(module.Receive(limit.ms, out, sizeof out, nullptr, nullptr, nullptr), 0);
        double took = SecondsSince(start);
        EXPECT_GE(took, limit.seconds - 0.05) << limit.ms;
        EXPECT_LT(took, limit.seconds + 0.5) << limit.ms;
    }
}

TEST_F(Transport, DatagramRestartsTheIdleLimitWithoutEndingTheReceive)
{
    CBCModule module;
    ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
    std::thread sender = SendLater(module, {10}, 1500);
    unsigned char out[38];
    auto start = Clock::now();
    EXPECT_EQ(module.Receive(1800, out, sizeof out, nullptr, nullptr, nullptr), 10);
    double took = SecondsSince(start);
    sender.join();
    // 1.5 s to the datagram, then two idle seconds.
    EXPECT_GE(took, 3.4);
    EXPECT_LT(took, 4.2);
}

TEST_F(Transport, DatagramsFromTheLocalAddressAreIgnored)
{
    unsigned int own = inet_addr(VirtualLan::finderAddress().c_str());
    CBCModule module;
    ASSERT_EQ(module.Create(&own, 0, 0), 0);

    // A socket on the finder itself sends a datagram every 300 ms for 3 s.
    int local = socket(AF_INET, SOCK_DGRAM, 0);
    std::thread ownSender = SendLater(module, std::vector<size_t>(10, 38), 100, 300, local);

    unsigned char out[38] = {};
    unsigned int sender = 0;
    auto start = Clock::now();
    EXPECT_EQ(module.Receive(1000, out, sizeof out, &sender, nullptr, nullptr), 0);
    double took = SecondsSince(start);
    ownSender.join();
    close(local);
    // None of them restarted the limit, nor kept it from being noticed.
    EXPECT_LT(took, 1.5);
    EXPECT_EQ(sender, 0u);
}

TEST_F(Transport, TrickleOfDatagramsEndsTheReceiveAtTwiceItsSilentLength)
{
    // Each datagram restarts the 1000 ms limit; a receive that hears nothing
    // lasts 1 s, so a datagram every 300 ms for 6 s is cut off at 2 s.
    ReceiveCallback countAll = [](void*, unsigned char*, unsigned long, sockaddr_in*, uint32_t*,
                                  unsigned) { return kDatagramCounted | kDatagramRestartsIdleLimit; };
    for (bool gathering : {true, false}) {
        CBCModule module;
        ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
        std::thread sender = SendLater(module, std::vector<size_t>(20, 1), 100, 300);
        unsigned char out[38] = {};
        auto start = Clock::now();
        int result = gathering ? module.Receive(1000, out, sizeof out, nullptr, nullptr, nullptr)
                               : module.Receive(1000, nullptr, 0, nullptr, countAll, nullptr);
        double took = SecondsSince(start);
        sender.join();
        EXPECT_GE(took, 1.95) << gathering;
        EXPECT_LT(took, 2.3) << gathering;
        // What came within the 2 s is delivered or counted.
        EXPECT_GE(result, 5) << gathering;
        EXPECT_LE(result, 7) << gathering;
    }
}

TEST_F(Transport, CallbackGetsEveryDatagramWithTheSendersFullAddress)
{
    CBCModule module;
    ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
    ASSERT_EQ(module.RecordArrivalInterface(), 0);
    struct Seen {
        std::vector<size_t> lengths;
        sockaddr_in sender = {};
        std::vector<unsigned> arrivals;
    } seen;
    ReceiveCallback callback = [](void* user, unsigned char*, unsigned long length,
                                  sockaddr_in* sender, uint32_t*, unsigned arrival) {
        Seen* s = static_cast<Seen*>(user);
        s->lengths.push_back(length);
        s->sender = *sender;
        s->arrivals.push_back(arrival);
        return length > 5 ? kDatagramCounted : 0;  // counts only the longer ones
    };
    std::thread sender = SendLater(module, {3, 30, 300});
    int result = module.Receive(1000, nullptr, 0, nullptr, callback, &seen);
    sender.join();
    EXPECT_EQ(result, 2);
    EXPECT_EQ(seen.lengths, (std::vector<size_t>{3, 30, 300}));
    EXPECT_EQ(seen.sender.sin_addr.s_addr, inet_addr(VirtualLan::cameraAddress(1).c_str()));
    EXPECT_EQ(ntohs(seen.sender.sin_port), 62976);
    // Each came in on the finder host's one link.
    EXPECT_EQ(seen.arrivals, std::vector<unsigned>(3, if_nametoindex("eth0")));
}

TEST_F(Transport, FirstSenderIsReportedAndOutBufDecidesTheResult)
{
    CBCModule module;
    ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
    std::thread sender = SendLater(module, {10});
    unsigned int from = 0;
    // Gathering without a buffer: an idle end leaves the result at 0.
    EXPECT_EQ(module.Receive(1000, nullptr, 38, &from, nullptr, nullptr), 0);
    sender.join();
    EXPECT_EQ(from, inet_addr(VirtualLan::cameraAddress(1).c_str()));

    // Complete without a buffer: the requested length.
    sender = SendLater(module, {38});
    EXPECT_EQ(module.Receive(1000, nullptr, 38, nullptr, nullptr, nullptr), 38);
    sender.join();
}

TEST_F(Transport, WithoutASocketReceiveFailsAtOnceAndCreateBindsOnlyOnce)
{
    CBCModule module;
    unsigned char out[38];
    auto start = Clock::now();
    EXPECT_EQ(module.Receive(3000, out, sizeof out, nullptr, nullptr, nullptr), -1);
    EXPECT_LT(SecondsSince(start), 0.1);

    ASSERT_EQ(module.Create(nullptr, 0, 0), 0);
    uint16_t port = module.BoundPort();
    EXPECT_NE(port, 0);
    EXPECT_EQ(module.Create(nullptr, 0, 0), -1);
    EXPECT_EQ(module.BoundPort(), port);
    module.Destroy();
    EXPECT_EQ(module.BoundPort(), 0);
    EXPECT_EQ(module.Receive(0, out, sizeof out, nullptr, nullptr, nullptr), -1);
}

TEST_F(Transport, SendBroadcastsByDefaultAndPortZeroMeansTheBoundPort)
{
    CBCModule module;
    ASSERT_EQ(module.Create(nullptr, 62976, 0), 0);  // the peer's port
    unsigned char data[22] = {0xFD, 0xFD};
    EXPECT_EQ(module.Send(data, sizeof data, nullptr, 0, 0), 22);
    sockaddr_in from = {};
    std::vector<uint8_t> got = PeerReceive(&from);
    EXPECT_EQ(got.size(), 22u);
    EXPECT_EQ(from.sin_addr.s_addr, inet_addr(VirtualLan::finderAddress().c_str()));
    EXPECT_EQ(ntohs(from.sin_port), 62976);
}

TEST_F(Transport, BindFailureIsReportedAndLeavesNoSocket)
{
    unsigned int foreign = inet_addr("203.0.113.9");  // not an address of this host
    CBCModule module;
    OutputCapture output;
    EXPECT_EQ(module.Create(&foreign, 0, 0), -1);
    std::string printed = output.Finish();
    EXPECT_EQ(CountLines(printed, "socket bind error: -1!, errno = "), 1) << printed;
    unsigned char out[8];
    EXPECT_EQ(module.Receive(0, out, sizeof out, nullptr, nullptr, nullptr), -1);
}

}  // namespace
