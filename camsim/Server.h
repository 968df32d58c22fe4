// The camera host's sockets and event loop: requests in, replies out, with
// delayed replies kept in a timer queue so they never hold up the others.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <queue>
#include <vector>

#include "DatagramLog.h"
#include "Responder.h"

namespace camsim {

struct Datagram {
    size_t socketIndex = 0;  // which local port sends it
    sockaddr_in to{};
    std::vector<uint8_t> bytes;
};

class DelayedReplies {
public:
    using Clock = std::chrono::steady_clock;

    void add(Clock::time_point due, Datagram datagram);
    // Milliseconds until the next one is due, -1 when there is none.
    int msUntilNext(Clock::time_point now) const;
    // Moves the due ones, earliest first, to `out`.
    void takeDue(Clock::time_point now, std::vector<Datagram>& out);

private:
    struct Entry {
        Clock::time_point due;
        uint64_t order;  // keeps replies due at the same time in arrival order
        Datagram datagram;
        bool operator>(const Entry& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue_;
    uint64_t nextOrder_ = 0;
};

class Server {
public:
    Server(Responder& responder, DatagramLog& log);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds 0.0.0.0:62976 and 0.0.0.0:62977 and takes over SIGTERM/SIGINT.
    void listen();
    // Serves until SIGTERM or SIGINT.
    void run();

private:
    void receiveAll(size_t socketIndex, std::vector<Datagram>& now);
    void handle(size_t socketIndex, const sockaddr_in& from, const uint8_t* data, size_t length,
                std::vector<Datagram>& now);
    void sendAll(std::vector<Datagram>& datagrams);
    void sendFrom(size_t socketIndex, std::vector<Datagram*>& datagrams);

    Responder& responder_;
    DatagramLog& log_;
    std::vector<int> sockets_;
    std::vector<uint16_t> ports_;
    int signalFd_ = -1;
    DelayedReplies delayed_;
    std::vector<uint8_t> buffer_;
    std::vector<OutgoingReply> replies_;
};

}  // namespace camsim
