// A virtual LAN for tests (vlan/vlan): a finder host "f" and camera hosts
// "c1".."cK", each a network namespace on one bridge, with camsim playing
// the cameras. Nothing sent there reaches this machine's network. Needs root.
//
// A watchdog process removes the LAN when the object is destroyed and also
// when the test process dies without destroying it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LandapView.h"
#include "Subprocess.h"

// One line of a camsim log.
struct LoggedDatagram {
    int64_t timeMs = 0;   // unix time in milliseconds
    std::string peerIp;   // sender of a received datagram, addressee of a sent one
    uint16_t peerPort = 0;
    uint16_t localPort = 0;  // camsim's port: 62976 or 62977
    std::vector<uint8_t> bytes;

    // Its header's fields.
    LandapView header() const { return LandapView(bytes); }
};

// The LANs a test's finder is on: each its subnet (three octets) and its
// camera hosts, which are numbered on from one LAN to the next. The finder
// has eth0 on the first, eth1 on the second, ..., and its default route
// over the one named (-1: none).
struct LanLayout {
    struct Lan {
        std::string subnet;
        int cameraHosts;
    };
    std::vector<Lan> lans;
    int defaultRoute = 0;
};

class VirtualLan {
public:
    // Brings up a LAN with a unique name and `cameraHosts` camera hosts.
    explicit VirtualLan(int cameraHosts = 1);
    // Brings up several LANs, the finder on each.
    explicit VirtualLan(const LanLayout& layout);
    // Stops camsim, leaves the finder namespace and removes the LAN.
    ~VirtualLan();
    VirtualLan(const VirtualLan&) = delete;
    VirtualLan& operator=(const VirtualLan&) = delete;

    const std::string& name() const { return name_; }
    int cameraHosts() const { return cameraHosts_; }
    // The namespace of host "f", "c1", ...
    std::string namespaceOf(const std::string& host) const { return name_ + "-" + host; }

    // The addresses of the one LAN a LAN made with a count of hosts has.
    static std::string finderAddress() { return "192.0.2.1"; }
    static std::string cameraAddress(int host) { return "192.0.2." + std::to_string(10 + host); }
    static std::string subnetBroadcast() { return "192.0.2.255"; }
    // The same in a layout of several LANs: the finder's on LAN `lan`
    // (0 first), and camera host `host`'s on its own LAN.
    std::string finderAddressOn(int lan) const { return layout_.lans.at(size_t(lan)).subnet + ".1"; }
    std::string cameraAddressOf(int host) const;

    // Starts camsim on camera host `host` (1..K) with `jsonConfig` (none if
    // empty) and `extraArgs`, logging what it receives; returns once camsim
    // says it is ready, throws if it does not.
    void startCamsim(int host, const std::string& jsonConfig,
                     const std::vector<std::string>& extraArgs = {});
    // Ends it with SIGTERM and returns its exit status (0 = clean).
    int stopCamsim(int host);

    // Datagrams camsim on `host` received so far (its RX lines), oldest first.
    std::vector<LoggedDatagram> cameraLog(int host) const;
    // Datagrams it sent (TX lines; start it with "--log-sent").
    std::vector<LoggedDatagram> cameraSentLog(int host) const;
    // Waits until at least `count` received datagrams are logged.
    std::vector<LoggedDatagram> waitForCameraLog(int host, size_t count,
                                                 std::chrono::milliseconds timeout) const;

    // Moves the calling thread into the finder host's namespace; sockets it
    // opens from then on live there.
    void enterFinder();
    // Back to the namespace the object was made in.
    void leave();

    // Runs `command` with /bin/sh in host "f", "c1", ...; its standard
    // output and error together in `out`.
    ProcessResult exec(const std::string& host, const std::string& command) const;

private:
    struct Camsim {
        ChildProcess process;
        // Its standard output, open while it runs so that it may write.
        std::unique_ptr<Pipe> output;
    };

    void startWatchdog();
    void stopWatchdog();
    Camsim& camsimOn(int host);
    std::string hostFile(int host, const char* suffix) const;
    std::vector<LoggedDatagram> readLog(int host, const char* direction) const;

    std::string name_;
    LanLayout layout_;
    int cameraHosts_;
    std::string workDir_;
    int originalNamespace_ = -1;
    // The watchdog ends once this pipe's write end closes.
    std::unique_ptr<Pipe> watchdogPipe_;
    ChildProcess watchdog_;
    std::vector<Camsim> camsims_;
};
