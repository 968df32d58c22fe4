// UDP sockets the tests open inside a host of the virtual LAN, from any
// thread, for the peers they play.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

// A UDP descriptor opened in network namespace `netns` (the caller's when
// empty), where it stays whichever thread uses it, and bound to `port` (0:
// any) at `address` (empty: every address). It may broadcast, and shares
// its port with others that bind it so, as camsim does.
int OpenUdpSocket(const std::string& netns, uint16_t port, const std::string& address = {});

// The same, closed with the object.
class UdpSocket {
public:
    UdpSocket(const std::string& netns, uint16_t port, const std::string& address = {})
        : fd(OpenUdpSocket(netns, port, address))
    {
    }
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int Fd() const { return fd; }
    void SendTo(const std::vector<uint8_t>& bytes, const sockaddr_in& to) const;

private:
    int fd;
};

// An IPv4 address and port as a socket address.
sockaddr_in SocketAddress(const std::string& ip, uint16_t port);
