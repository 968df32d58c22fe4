// Opening a UDP socket in a namespace from a short-lived thread, so that
// the caller's thread stays where it is.
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

// Makes IPv4 UDP sockets that belong to a chosen network namespace and stay in it, since a socket
// keeps the namespace it was created in. The address is parsed on the caller's thread, so a
// malformed one throws before the helper thread starts. That thread hands back a descriptor or an
// error text through captured locals, which are read only after the join. UdpSocket owns the
// descriptor and closes it.
int OpenUdpSocket(const std::string& netns, uint16_t port, const std::string& address)
{
    // setns() moves only the calling thread: a short-lived one opens the
    // socket, and the caller stays where it is.
    const sockaddr_in local = SocketAddress(address.empty() ? "0.0.0.0" : address, port);
    int fd = -1;
    std::string error;
    std::thread([&] {
        if (!netns.empty()) {
            const std::string path = "/run/netns/" + netns;
            const int ns = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const bool entered = ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
            // Built before close() below, which could overwrite errno.
            if (!entered) error = "cannot enter " + path + ": " + std::strerror(errno);
            if (ns >= 0) close(ns);
            if (!entered) return;
        }
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // Has to come before bind(), which is where the port conflict is judged.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // If socket() failed, fd is -1 and bind() fails as well, so this branch reports both.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            error = "cannot bind a UDP socket to " + address + ":" + std::to_string(port) + " in " +
                    netns + ": " + std::strerror(errno);
            close(fd);
            fd = -1;
        }
    }).join();
    if (fd < 0) throw std::runtime_error(error);
    return fd;
}

UdpSocket::~UdpSocket()
{
    close(fd);
}

void UdpSocket::SendTo(const std::vector<uint8_t>& bytes, const sockaddr_in& to) const
{
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

sockaddr_in SocketAddress(const std::string& ip, uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Takes dotted IPv4 text only; a host name or an empty string throws.
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + ip);
    return address;
}
