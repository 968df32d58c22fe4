// A fixture for tests on the wire: a virtual LAN of its own, the test
// thread in the finder's namespace, and camsim cameras on the camera hosts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "QVFLANFinderLib.h"
#include "SearchLimit.h"
#include "VirtualLan.h"

using nlohmann::json;

class WireTest : public ::testing::Test {
protected:
    // Camera hosts the test's LAN has.
    virtual int CameraHosts() const { return 1; }
    // The LANs the test's finder is on: by default one, with those hosts.
    virtual LanLayout Layout() const { return {{{"192.0.2", CameraHosts()}}, 0}; }

    void SetUp() override;
    void TearDown() override;

    // Starts camsim on `host` with these cameras (a JSON list) and waits
    // until it listens.
    void StartCameras(const std::vector<json>& cameras, int host = 1,
                      const std::vector<std::string>& extraArgs = {});
    void StartConfig(const json& config, int host = 1,
                     const std::vector<std::string>& extraArgs = {});

    // Requests camsim on `host` received, optionally only those with a
    // command code.
    std::vector<LoggedDatagram> Received(int host = 1, int command = -1) const;

    // A UDP socket opened in a camera host's namespace and bound to `port`
    // there, for playing a peer that camsim does not play.
    int SocketOnHost(int host, uint16_t port);

    std::unique_ptr<VirtualLan> lan;
};

// A LAN with cameras found by a search on a finder of the test's own.
class FinderTest : public WireTest {
protected:
    // The hardware address of the camera FindCamera() starts.
    static constexpr const char* kMac = "00:11:22:33:44:01";
    static const uint8_t kMacBytes[6];

    // Starts these cameras on host 1 and searches until all are listed.
    void FindCameras(const std::vector<json>& cameras);
    void FindCamera(const json& camera) { FindCameras({camera}); }
    void TearDown() override;

    // Requests addressed to the camera at kMac, optionally of one command.
    std::vector<LoggedDatagram> DirectedRequests(int command = -1, int host = 1) const;

    QVFFinderHandle finder = nullptr;
};

// A camera for camsim's configuration, with the fields the tests read.
json Camera(const std::string& mac, const std::string& name, const std::string& ip,
            const std::string& model = "ABC");

// Everything the library prints while it lives.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    // Stops capturing and returns standard output and standard error.
    std::string Finish();

private:
    bool finished = false;
    std::string text;
};

// Lines of `text` that contain `part`.
int CountLines(const std::string& text, const std::string& part);

// The kernel's UDP counters: /proc/net/snmp of this thread's namespace, and
// the counter `name` (InErrors, RcvbufErrors, ...) of such a text, or -1.
std::string OwnSnmp();
long long UdpCounter(const std::string& snmp, const std::string& name);

// Bytes as lower-case hex, for readable failures and camsim's bodies.
std::string Hex(const std::vector<uint8_t>& bytes);

// Little-endian 32-bit words as camsim's hex body text.
std::string HexWords(std::initializer_list<uint32_t> words);

// Seconds since `start`.
double SecondsSince(std::chrono::steady_clock::time_point start);
