// The scripted peer's loop: it records what the peer hears and sends the
// script's answers.
#include "ScriptedPeer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

// The thread starts in the initializer list, so Listen() may already run before the constructor
// returns.
ScriptedPeer::ScriptedPeer(const std::string& netns, uint16_t port, Script script)
    : socket(netns, port), script(std::move(script)), thread([this] { Listen(); })
{
}

ScriptedPeer::~ScriptedPeer()
{
    // Closing the write end wakes the poll() in Listen(), which waits without limit; the join then
    // keeps the thread from outliving the members it uses.
    stop.CloseWrite();
    thread.join();
}

std::vector<PeerDatagram> ScriptedPeer::Heard() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return heard;
}

std::vector<PeerDatagram> ScriptedPeer::WaitUntilHeard(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The count is checked before waiting, so earlier datagrams count too. After the timeout the
    // list comes back as it is, perhaps shorter than count.
    heardMore.wait_for(lock, timeout, [&] { return heard.size() >= count; });
    return heard;
}

void ScriptedPeer::Listen()
{
    for (;;) {
        pollfd ready[2] = {{socket.Fd(), POLLIN, 0}, {stop.ReadEnd(), POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready[1].revents) return;
        PeerDatagram datagram;
        datagram.bytes.resize(65536);
        socklen_t length = sizeof datagram.from;
        const ssize_t got = recvfrom(socket.Fd(), datagram.bytes.data(), datagram.bytes.size(), 0,
                                     reinterpret_cast<sockaddr*>(&datagram.from), &length);
        if (got < 0) continue;
        datagram.bytes.resize(static_cast<size_t>(got));
        {
            // The lock covers only the recording, so the script can call Heard() without a
            // deadlock. Recording comes before answering: whoever gets a reply finds its datagram
            // already in the list.
            std::lock_guard<std::mutex> lock(mutex);
            heard.push_back(datagram);
        }
        heardMore.notify_all();
        if (!script) continue;
        for (const PeerReply& reply : script(datagram))
            (reply.via ? *reply.via : socket).SendTo(reply.bytes, reply.to.value_or(datagram.from));
    }
}
