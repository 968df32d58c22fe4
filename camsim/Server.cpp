// The camera host's sockets and event loop: requests in, replies out.
#include "Server.h"

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <stdexcept>

#include "LANDAPPacket.h"

namespace camsim {

namespace {

// Runs the sockets from one loop. poll wakes it for a datagram, a stop signal or a delayed reply
// that falls due; receiveAll reads and handle asks the Responder for replies, which go straight
// into the outgoing list or wait in delayed_. sendAll then sends the list. listen must come before
// run, because it opens the sockets and the signal descriptor that run polls.
constexpr int kSocketBufferBytes = 32 * 1024 * 1024;
constexpr unsigned kSendBatch = 1024;  // the kernel's limit for one sendmmsg
constexpr unsigned kReceiveBurst = 256;  // datagrams taken per wake-up before timers get a turn

[[noreturn]] void failSystem(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// As root the FORCE variants pass net.core.[rw]mem_max; otherwise take what is allowed.
void enlargeBuffer(int fd, int forced, int plain)
{
    int size = kSocketBufferBytes;
    // If the plain call fails as well, the socket keeps the buffer it has and camsim goes on.
    if (setsockopt(fd, SOL_SOCKET, forced, &size, sizeof size) != 0)
        setsockopt(fd, SOL_SOCKET, plain, &size, sizeof size);
}

int openSocket(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) failSystem("socket");
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    enlargeBuffer(fd, SO_RCVBUFFORCE, SO_RCVBUF);
    enlargeBuffer(fd, SO_SNDBUFFORCE, SO_SNDBUF);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, so the error of bind is kept for the message.
        int error = errno;
        close(fd);
        errno = error;
        failSystem("bind 0.0.0.0:" + std::to_string(port));
    }
    return fd;
}

}  // namespace

void DelayedReplies::add(Clock::time_point due, Datagram datagram)
{
    // The running number tells apart replies that are due at the same moment.
    queue_.push(Entry{due, nextOrder_++, std::move(datagram)});
}

int DelayedReplies::msUntilNext(Clock::time_point now) const
{
    // poll takes -1 as no timeout: with nothing queued, it waits for a datagram or a signal.
    if (queue_.empty()) return -1;
    auto wait = queue_.top().due - now;
    if (wait <= Clock::duration::zero()) return 0;
    // Round up so the loop never wakes just before the reply is due.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
}

void DelayedReplies::takeDue(Clock::time_point now, std::vector<Datagram>& out)
{
    while (!queue_.empty() && queue_.top().due <= now) {
        // top() gives a const reference, and the cast lets the datagram be moved out instead of
        // copied. The due time and order number are left as they are, since pop may still compare
        // them.
        out.push_back(std::move(const_cast<Entry&>(queue_.top()).datagram));
        queue_.pop();
    }
}

// Keeps references to the responder and the log, so both must outlive the server.
Server::Server(Responder& responder, DatagramLog& log)
    : responder_(responder), log_(log), buffer_(LANDAP_PACKET_BUFFER_SIZE)
{
}

Server::~Server()
{
    for (int fd : sockets_) close(fd);
    if (signalFd_ >= 0) close(signalFd_);
}

void Server::listen()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // The signals must be blocked first; otherwise their default action would end the process
    // instead of reaching the descriptor.
    if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0) failSystem("sigprocmask");
    signalFd_ = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalFd_ < 0) failSystem("signalfd");

    for (uint16_t port : {LANDAP_PORT, LANDAP_SERVICE_PORT}) {
        // Stored as soon as it is open, so the destructor closes it even if the next port fails.
        // ports_ is filled in step, so one index serves both lists.
        sockets_.push_back(openSocket(port));
        ports_.push_back(port);
    }
}

void Server::run()
{
    std::vector<pollfd> fds;
    for (int fd : sockets_) fds.push_back(pollfd{fd, POLLIN, 0});
    // Added last, so fds[i] belongs to sockets_[i] and fds.back() is the signal descriptor.
    fds.push_back(pollfd{signalFd_, POLLIN, 0});

    std::vector<Datagram> outgoing;
    for (;;) {
        int timeout = delayed_.msUntilNext(DelayedReplies::Clock::now());
        if (poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            failSystem("poll");
        }
        // Replies still waiting in delayed_ are not sent after a stop signal.
        if (fds.back().revents & POLLIN) return;

        for (size_t i = 0; i < sockets_.size(); ++i) {
            if (fds[i].revents & POLLIN) receiveAll(i, outgoing);
        }
        // Comes after receiving, so a reply that fell due in the meantime leaves in this round.
        delayed_.takeDue(DelayedReplies::Clock::now(), outgoing);
        sendAll(outgoing);
        outgoing.clear();
    }
}

void Server::receiveAll(size_t socketIndex, std::vector<Datagram>& now)
{
    // Datagrams beyond the burst stay in the socket, and the next poll returns at once for them.
    for (unsigned n = 0; n < kReceiveBurst; ++n) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // The socket itself is blocking, for the sake of sending; the flag makes just this read
        // return when nothing is left.
        ssize_t length = recvfrom(sockets_[socketIndex], buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            failSystem("recvfrom");
        }
        handle(socketIndex, from, buffer_.data(), static_cast<size_t>(length), now);
    }
}

void Server::handle(size_t socketIndex, const sockaddr_in& from, const uint8_t* data, size_t length,
                    std::vector<Datagram>& now)
{
    // Logged before parsing, so datagrams that are not requests appear in the log too.
    log_.received(from, ports_[socketIndex], data, length);
    std::optional<Request> request = parseRequest(data, length);
    if (!request) return;
    request->localPort = ports_[socketIndex];

    replies_.clear();
    responder_.respond(*request, contextAt(std::time(nullptr)), replies_);

    // Taken once after the replies are made, so those with equal delays fall due together.
    const auto received = DelayedReplies::Clock::now();
    for (OutgoingReply& reply : replies_) {
        Datagram datagram{socketIndex, from, std::move(reply.bytes)};
        // Replaces the address alone; the port stays the requester's.
        if (reply.broadcast) datagram.to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        if (reply.delayMs == 0)
            now.push_back(std::move(datagram));
        else
            delayed_.add(received + std::chrono::milliseconds(reply.delayMs), std::move(datagram));
    }
}

void Server::sendAll(std::vector<Datagram>& datagrams)
{
    // sendmmsg works on one socket, so datagrams are grouped by the socket their request came in
    // on. Their order within it is kept.
    std::vector<Datagram*> fromSocket;
    for (size_t i = 0; i < sockets_.size(); ++i) {
        fromSocket.clear();
        for (Datagram& d : datagrams) {
            if (d.socketIndex == i) fromSocket.push_back(&d);
        }
        if (!fromSocket.empty()) sendFrom(i, fromSocket);
    }
}

// Back to back in batches on a blocking socket: the burst leaves as fast as
// the host can take it and nothing is dropped on this side.
void Server::sendFrom(size_t socketIndex, std::vector<Datagram*>& datagrams)
{
    std::vector<mmsghdr> messages(std::min<size_t>(datagrams.size(), kSendBatch));
    // The messages point into this array, so it gets its full size up front and is not resized
    // while in use.
    std::vector<iovec> vectors(messages.size());
    size_t done = 0;
    while (done < datagrams.size()) {
        // For example, 2500 datagrams are offered as 1024, 1024 and 452 if each call takes its
        // whole batch.
        const size_t batch = std::min<size_t>(datagrams.size() - done, kSendBatch);
        for (size_t k = 0; k < batch; ++k) {
            Datagram& d = *datagrams[done + k];
            vectors[k] = iovec{d.bytes.data(), d.bytes.size()};
            messages[k] = mmsghdr{};
            messages[k].msg_hdr.msg_name = &d.to;
            messages[k].msg_hdr.msg_namelen = sizeof d.to;
            messages[k].msg_hdr.msg_iov = &vectors[k];
            messages[k].msg_hdr.msg_iovlen = 1;
        }
        // May take fewer than offered; the loop then goes on from the first one not sent.
        int sent = sendmmsg(sockets_[socketIndex], messages.data(), static_cast<unsigned>(batch), 0);
        if (sent < 0) {
            if (errno == EINTR) continue;
            // Drop the one the kernel refuses (say, no route) and go on with the rest.
            std::cerr << "camsim: send to " << inet_ntoa(datagrams[done]->to.sin_addr) << ":"
                      << ntohs(datagrams[done]->to.sin_port) << ": " << std::strerror(errno) << "\n";
            // An error means that none of this batch was sent, so the first datagram is the one
            // refused. Counting it as done moves the loop past it.
            sent = 1;
        } else {
            // Logs just the datagrams the kernel accepted, so refused ones do not appear as sent.
            for (int k = 0; k < sent; ++k) {
                const Datagram& d = *datagrams[done + k];
                log_.sent(d.to, ports_[socketIndex], d.bytes.data(), d.bytes.size());
            }
        }
        done += static_cast<size_t>(sent);
    }
}

}  // namespace camsim
