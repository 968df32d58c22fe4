// The wire fixture: its LAN and cameras, the filters of camsim's logs, and
// the helpers for what the library printed.
#include "WireTest.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "UdpSocket.h"

// Gives a wire test its LAN and moves the test thread into the finder's namespace before the body
// runs, so that sockets made there are on the LAN. Camera settings travel to camsim as JSON text,
// and what a host received comes back through its log, filtered by command and, in FinderTest, by
// kMacBytes. Teardown runs the other way: finder first, then the namespace, then the LAN. The free
// functions turn captured output, bytes and kernel counters into values a test can compare.
void WireTest::SetUp()
{
    lan = std::make_unique<VirtualLan>(Layout());
    lan->enterFinder();
}

void WireTest::TearDown()
{
    // Empty if making the LAN threw in SetUp(), since gtest calls TearDown() even then.
    if (lan)
        lan->leave();
    lan.reset();
}

void WireTest::StartCameras(const std::vector<json>& cameras, int host, const std::vector<std::string>& extraArgs)
{
    StartConfig(json{{"cameras", json(cameras)}}, host, extraArgs);
}

void WireTest::StartConfig(const json& config, int host, const std::vector<std::string>& extraArgs)
{
    lan->startCamsim(host, config.dump(), extraArgs);
}

std::vector<LoggedDatagram> WireTest::Received(int host, int command) const
{
    std::vector<LoggedDatagram> all = lan->cameraLog(host);
    // A negative command returns the whole log, including datagrams that have no valid header.
    if (command < 0)
        return all;
    std::vector<LoggedDatagram> matching;
    for (const LoggedDatagram& d : all)
        if (d.header().hasHeader() && d.header().command() == command)
            matching.push_back(d);
    return matching;
}

int WireTest::SocketOnHost(int host, uint16_t port)
{
    return OpenUdpSocket(lan->namespaceOf("c" + std::to_string(host)), port);
}

// The bytes of kMac; change the two together.
const uint8_t FinderTest::kMacBytes[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x01};

void FinderTest::FindCameras(const std::vector<json>& cameras)
{
    StartCameras(cameras);
    finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    ASSERT_EQ(QVFGetCameraNum(finder), int(cameras.size()));
}

void FinderTest::TearDown()
{
    // Before the base class, so the finder is destroyed while its LAN still exists.
    QVFDestroyFinder(finder);
    WireTest::TearDown();
}

std::vector<LoggedDatagram> FinderTest::DirectedRequests(int command, int host) const
{
    std::vector<LoggedDatagram> out;
    for (const LoggedDatagram& d : Received(host, command))
        if (d.header().hasHeader() && d.header().isFor(kMacBytes))
            out.push_back(d);
    return out;
}

json Camera(const std::string& mac, const std::string& name, const std::string& ip,
            const std::string& model)
{
    return json{{"mac", mac},          {"name", name},         {"ip", ip},
                {"model", model},      {"mask", "255.255.255.0"}, {"gateway", "192.0.2.1"},
                {"dns1", "192.0.2.53"}, {"dns2", "0.0.0.0"},     {"webPort", 80}};
}

OutputCapture::OutputCapture()
{
    // Text still buffered from before would otherwise be flushed into the capture.
    fflush(stdout);
    fflush(stderr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
}

OutputCapture::~OutputCapture()
{
    Finish();
}

std::string OutputCapture::Finish()
{
    // The capture can be collected once, so later calls, the destructor's included, return the
    // stored text. Standard error follows all of standard output, whatever order they were printed
    // in.
    if (!finished) {
        fflush(stdout);
        fflush(stderr);
        text = ::testing::internal::GetCapturedStdout();
        text += ::testing::internal::GetCapturedStderr();
        finished = true;
    }
    return text;
}

int CountLines(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    // A line counts once, however often it contains `part`.
    while (std::getline(lines, line))
        if (line.find(part) != std::string::npos)
            ++count;
    return count;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string HexWords(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return Hex(bytes);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string OwnSnmp()
{
    std::ifstream snmp("/proc/net/snmp");
    return std::string(std::istreambuf_iterator<char>(snmp), {});
}

long long UdpCounter(const std::string& snmp, const std::string& name)
{
    // Two "Udp:" lines: the names, then the values.
    std::istringstream in(snmp);
    std::string names, values, line;
    while (std::getline(in, line))
        if (line.rfind("Udp: ", 0) == 0)
            (names.empty() ? names : values) = line;
    std::istringstream n(names), v(values);
    std::string field, value;
    // Walks both lines column by column; the "Udp:" labels pair with each other. "Udp: InDatagrams
    // NoPorts" over "Udp: 7 2" gives 2 for NoPorts.
    while (n >> field && v >> value)
        if (field == name)
            return std::stoll(value);
    return -1;
}
