// The exporter's HTTP/1.1 server: a poll loop over the listening socket
// and its connections. Every connection reads one request head of at most
// kMaxRequestBytes, gets one answer and is closed, all within
// kConnectionSeconds; at kMaxConnections, the one that has waited longest
// for its request is closed for a new one, so that clients that open
// connections and send nothing cannot keep a scrape out.
#include "MetricsServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <vector>

#include "ExitStatus.h"

namespace {

using Clock = std::chrono::steady_clock;

// Serves the latest published metrics text from one loop that never blocks on a single client.
// ListenAddress::Parse turns the option's text into a socket address, the constructor binds it,
// and Serve then accepts, reads, answers and closes until `stop` is set. Respond maps a request
// head to a complete answer. Connections are local to Serve; the metrics text is what Publish and
// Respond share, under the mutex, so another thread may publish while Serve runs.
const char kMetricsType[] = "text/plain; version=0.0.4; charset=utf-8";

// Content-Length gives the size of the body even when `withBody` is false, as the answer to a HEAD
// request describes what GET would send. `extraHeader` must bring its own CRLF, since it is pasted
// in before the next header.
std::string Answer(int status, const char* reason, const char* type, const std::string& body,
                   bool withBody, const char* extraHeader = "")
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeader +
           "Connection: close\r\n\r\n" + (withBody ? body : std::string());
}

std::string Plain(int status, const char* reason, const std::string& text, bool withBody = true,
                  const char* extraHeader = "")
{
    return Answer(status, reason, "text/plain; charset=utf-8", text + "\n", withBody, extraHeader);
}

}  // namespace

// Splits at the last colon, so "[::1]:9465" gives the host "[::1]" and the port "9465". An IPv6
// address needs its brackets: "::1:9465" leaves "::1", which is tried as IPv4 and refused.
ListenAddress ListenAddress::Parse(const std::string& text)
{
    ListenAddress listen;
    listen.text = text;
    const size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : text.substr(colon + 1);
    const bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (bracketed)
        host = host.substr(1, host.size() - 2);
    unsigned long number = 0;
    // At most five digits reach std::stoul, so it can neither throw nor overflow. 70000 passes
    // here and fails the range test below.
    bool portOk = !port.empty() && port.size() <= 5 &&
                  port.find_first_not_of("0123456789") == std::string::npos;
    if (portOk)
        number = std::stoul(port);
    portOk = portOk && number <= 65535;
    // Both pointers view the same storage; the branch that accepts the host fills in the family,
    // port and length for its type.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&listen.address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&listen.address);
    if (portOk && !bracketed && inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(number));
        listen.length = sizeof *v4;
    } else if (portOk && bracketed && inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(number));
        listen.length = sizeof *v6;
    } else {
        throw UsageError("--listen wants ADDRESS:PORT, such as 127.0.0.1:9465, 0.0.0.0:9465 or "
                         "[::1]:9465; '" + text + "' is none");
    }
    return listen;
}

// The fields tell the stage: an empty reply means the head is still being read, a reply without
// `draining` is being sent, and `draining` waits for the client to close.
struct MetricsServer::Connection {
    int fd = -1;
    Clock::time_point deadline;
    std::string received;
    std::string reply;  // once the head is whole
    // Bytes of `reply` already taken by the socket; the next send goes on from here.
    size_t sent = 0;
    // Sent whole: what the client still sends is read and dropped until it
    // closes, so that closing does not reset the connection before the
    // client has read the answer.
    bool draining = false;
};

MetricsServer::MetricsServer(const ListenAddress& listen)
{
    listener_ = socket(listen.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    // SO_REUSEADDR lets a restarted server bind its port while old connections linger in
    // TIME_WAIT. It has to be set before bind.
    if (listener_ < 0 || setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(listener_, reinterpret_cast<const sockaddr*>(&listen.address), listen.length) != 0 ||
        ::listen(listener_, 64) != 0) {
        // The text is taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        if (listener_ >= 0)
            close(listener_);
        throw Failure(ExitStatus::Failed, "cannot listen on " + listen.text + ": " + why + ".");
    }
}

MetricsServer::~MetricsServer()
{
    close(listener_);
}

// Replaces the whole text under the lock, so a scrape gets either the old text or the new one,
// never a mixture.
void MetricsServer::Publish(std::string metrics)
{
    std::lock_guard<std::mutex> lock(mutex_);
    metrics_ = std::move(metrics);
}

std::string MetricsServer::Respond(const std::string& head) const
{
    // "GET /metrics HTTP/1.1": the method, the target and the version.
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    // In "GET /metrics HTTP/1.1" the spaces are at 3 and 12. A missing space leaves `second` at
    // npos, which is tested first, so compare never gets a position past the end. A third space is
    // refused too.
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.compare(second + 1, 5, "HTTP/") != 0 ||
        line.find(' ', second + 1) != std::string::npos)
        return Plain(400, "Bad Request", "A request line such as GET /metrics HTTP/1.1 was wanted.");
    const std::string method = line.substr(0, first);
    std::string target = line.substr(first + 1, second - first - 1);
    // Cuts off a query, so "/metrics?x=1" is served as "/metrics".
    target = target.substr(0, target.find('?'));
    const bool headOnly = method == "HEAD";
    if (method != "GET" && !headOnly)
        return Plain(405, "Method Not Allowed", "Only GET and HEAD are served.", true,
                     "Allow: GET, HEAD\r\n");
    if (target == "/metrics") {
        // The lock is held until Answer has copied the metrics into the reply; sending happens
        // later without it, so a slow client does not hold up Publish.
        std::lock_guard<std::mutex> lock(mutex_);
        return Answer(200, "OK", kMetricsType, metrics_, !headOnly);
    }
    if (target == "/")
        return Answer(200, "OK", "text/html; charset=utf-8",
                      "<!DOCTYPE html>\n<title>camfinder exporter</title>\n<h1>camfinder "
                      "exporter</h1>\n<p>The cameras of this host's networks: <a "
                      "href=\"/metrics\">/metrics</a>.</p>\n",
                      !headOnly);
    return Plain(404, "Not Found", "Nothing here; the metrics are at /metrics.", !headOnly);
}

// Each pass rebuilds the poll list, accepts at most one client, then moves every connection on as
// far as its socket allows. Further clients wait in the backlog, and poll reports them again.
void MetricsServer::Serve(const std::atomic<bool>& stop)
{
    std::list<Connection> connections;
    std::vector<pollfd> fds;
    while (!stop) {
        fds.clear();
        fds.push_back({listener_, POLLIN, 0});
        for (const Connection& c : connections)
            fds.push_back({c.fd, static_cast<short>(c.reply.empty() || c.draining ? POLLIN : POLLOUT), 0});
        // The timeout of 250 ms bounds how long an idle loop takes to notice `stop` or a passed
        // deadline. After EINTR all revents are still 0, so the pass only checks deadlines.
        if (poll(fds.data(), fds.size(), 250) < 0 && errno != EINTR)
            throw Failure(ExitStatus::Failed, std::string("the metrics server failed: ") +
                                                  std::strerror(errno) + ".");
        const auto now = Clock::now();

        if (fds[0].revents & POLLIN) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                // The new socket is accepted before the old one is closed, so it cannot get the
                // same number and be mistaken for the old entry in `fds`.
                if (connections.size() >= kMaxConnections) {
                    // New connections are added at the end, so the first match is the oldest. If
                    // all are in the middle of an answer, the oldest of those goes.
                    auto waiting = std::find_if(connections.begin(), connections.end(),
                                                [](const Connection& c) {
                                                    return c.reply.empty() || c.draining;
                                                });
                    if (waiting == connections.end())
                        waiting = connections.begin();
                    close(waiting->fd);
                    connections.erase(waiting);
                }
                // The deadline is fixed on arrival and received bytes do not extend it, so a
                // client that trickles its request gains no time.
                connections.push_back({fd, now + std::chrono::seconds(kConnectionSeconds), {}, {}, 0});
            }
        }
        for (auto c = connections.begin(); c != connections.end();) {
            bool done = now >= c->deadline;
            // The connection accepted in this pass has no entry in `fds` yet; it is left alone
            // until the next poll. The search skips the listener's entry.
            const auto polled = std::find_if(fds.begin() + 1, fds.end(),
                                             [&](const pollfd& p) { return p.fd == c->fd; });
            if (!done && polled != fds.end() && polled->revents != 0) {
                if (c->draining) {
                    char buffer[2048];
                    const ssize_t got = recv(c->fd, buffer, sizeof buffer, 0);
                    done = got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
                } else if (c->reply.empty()) {
                    char buffer[2048];
                    const ssize_t got = recv(c->fd, buffer, sizeof buffer, 0);
                    if (got > 0)
                        c->received.append(buffer, static_cast<size_t>(got));
                    else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                        done = true;
                    // For "GET / HTTP/1.1" and a blank line the end is found at 14: the head
                    // counts as 18 bytes, and Respond gets 16, with the CRLF of its last line. The
                    // whole buffer is searched each time because the four bytes may arrive in
                    // separate reads.
                    const size_t headEnd = c->received.find("\r\n\r\n");
                    if (headEnd != std::string::npos && headEnd + 4 <= kMaxRequestBytes)
                        c->reply = Respond(c->received.substr(0, headEnd + 2));
                    else if (c->received.size() > kMaxRequestBytes)
                        c->reply = Plain(431, "Request Header Fields Too Large",
                                         "A request head of at most 8192 bytes is served.");
                }
                // Tried in the same pass that built the reply, without waiting for POLLOUT. What
                // the socket does not take now is sent when poll reports room.
                if (!c->reply.empty() && !c->draining && !done) {
                    // MSG_NOSIGNAL makes a send to a client that has gone fail with EPIPE instead
                    // of raising SIGPIPE, which by default would end the process.
                    const ssize_t put = send(c->fd, c->reply.data() + c->sent,
                                             c->reply.size() - c->sent, MSG_NOSIGNAL);
                    if (put > 0)
                        c->sent += static_cast<size_t>(put);
                    else if (put < 0 && errno != EAGAIN && errno != EINTR)
                        done = true;
                    if (!done && c->sent == c->reply.size()) {
                        // Tells the client that the answer is complete while this side can still
                        // read until the client closes.
                        shutdown(c->fd, SHUT_WR);
                        c->draining = true;
                        // Draining gets two seconds at most, and the minimum keeps it from going
                        // past the original deadline.
                        c->deadline = std::min(c->deadline, now + std::chrono::seconds(2));
                    }
                }
            }
            // erase returns the next connection, so `c` is advanced only for one that stays.
            if (done) {
                close(c->fd);
                c = connections.erase(c);
            } else {
                ++c;
            }
        }
    }
    // Once `stop` is seen, whatever is still open is closed, even with an answer half sent.
    for (const Connection& c : connections)
        close(c.fd);
}
