// The harnesses' network. The library's socket, clock and interface calls
// are linked to FakeNet.cpp (ld --wrap), so every datagram it receives comes
// from the fuzzer's input and time passes only while that network is silent:
// a run that would wait out an idle limit on a real LAN takes microseconds.
//
// Input framing, repeated to the end: one flags byte, a 16-bit
// little-endian length, then that many datagram bytes (fewer at the end).
//   bit 0     a second of silence comes before this datagram
//   bit 1     it comes from the library socket's own local address
//   bits 2-7  otherwise its sender is 198.51.100.(10 + n)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fakenet {

// The host's one interface: 198.51.100.1/24 with hardware address
// 02:00:00:00:00:AA.
constexpr uint32_t kHostAddress = 0x016433C6;  // network order
constexpr uint32_t kFirstSenderAddress = 0x0A6433C6;

struct Datagram {
    std::vector<uint8_t> bytes;
    bool silenceBefore = false;
    bool fromLocal = false;
    uint32_t sender = kFirstSenderAddress;
};

std::vector<Datagram> Parse(const uint8_t* data, size_t size);

// While a session lives, the library talks to the fake network fed with
// these datagrams and reads the fake clock.
class Session {
public:
    explicit Session(std::vector<Datagram> datagrams);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    size_t DatagramsSent() const;
    size_t DatagramsLeft() const;
};

// Sends stdout to /dev/null: the library prints a line per datagram.
void QuietStdout();

}  // namespace fakenet
