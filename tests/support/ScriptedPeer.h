// A UDP peer a test plays inside a host of the virtual LAN, where camsim
// plays none: it hears what comes to its port and answers each datagram
// with what the test's script returns, from a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LandapView.h"
#include "Subprocess.h"
#include "UdpSocket.h"

// A datagram the peer heard.
struct PeerDatagram {
    std::vector<uint8_t> bytes;
    sockaddr_in from = {};

    LandapView header() const { return LandapView(bytes); }
};

// A datagram a script sends in answer.
struct PeerReply {
    std::vector<uint8_t> bytes;
    // The sender of the datagram answered, unless set.
    std::optional<sockaddr_in> to;
    // From the peer's own socket, unless set.
    const UdpSocket* via = nullptr;
};

class ScriptedPeer {
public:
    // The answers to one datagram heard, sent in order; none keeps silent.
    using Script = std::function<std::vector<PeerReply>(const PeerDatagram& heard)>;

    // Listens on `port` in network namespace `netns` from now on; without a
    // script it only listens.
    ScriptedPeer(const std::string& netns, uint16_t port, Script script);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // Everything heard so far, oldest first; each is recorded before its
    // answers go out.
    std::vector<PeerDatagram> Heard() const;
    // Waits until `count` datagrams have been heard or `timeout` has passed.
    std::vector<PeerDatagram> WaitUntilHeard(size_t count, std::chrono::milliseconds timeout) const;
    // Sends from the peer's socket outside the script (a flood, say).
    void Send(const std::vector<uint8_t>& bytes, const sockaddr_in& to) const { socket.SendTo(bytes, to); }

private:
    void Listen();

    UdpSocket socket;
    Script script;
    Pipe stop;  // the thread ends once the write end closes
    mutable std::mutex mutex;
    mutable std::condition_variable heardMore;
    std::vector<PeerDatagram> heard;
    std::thread thread;
};
