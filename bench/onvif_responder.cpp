// Plays N ONVIF devices for WS-Discovery on the host it runs on: every
// Probe that reaches 239.255.255.250:3702 gets one ProbeMatches per device,
// all sent at once, so the peer client meets the same burst the finder
// meets from camsim; or, with --spread-ms S, each device after its own
// random delay of 0 to S ms, as WS-Discovery devices wait up to 500 ms
// before they answer. Sends datagrams: run it only inside a virtual LAN.
//
//   onvif_responder --count N --address A [--host H] [--spread-ms S]
//                   [--ready-file FILE]
//
// A is the address written into each device's XAddrs; H tells the devices
// of several hosts apart. SIGTERM or SIGINT ends it.
#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

// WS-Discovery's own multicast address and port, which a client sends its Probe to. OpenSocket
// must bind this port and join this group, or no Probe is delivered here.
constexpr uint16_t kDiscoveryPort = 3702;
constexpr const char* kDiscoveryGroup = "239.255.255.250";
// Linux takes at most 1024 messages in one sendmmsg call, so a larger batch would only be cut
// short by the kernel.
constexpr unsigned kSendBatch = 1024;
// 32 MiB, so that a large burst can queue in the kernel while the sender runs ahead of the
// network.
constexpr int kSocketBufferBytes = 32 * 1024 * 1024;

struct Options {
    long count = 1;
    std::string address = "192.0.2.11";
    unsigned host = 1;
    long spreadMs = 0;
    std::string readyFile;
};

// Arguments are read strictly in name and value pairs. With the program name in front, a
// well-formed line has an odd argc: "--count 5" gives 3. A name left without its value makes argc
// even; the loop never looks at it, and the test at the end refuses the line. An unknown name is
// refused at once.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        std::string value = argv[i + 1];
        if (name == "--count")
            options.count = std::stol(value);
        else if (name == "--address")
            options.address = value;
        else if (name == "--host")
            options.host = static_cast<unsigned>(std::stoul(value));
        else if (name == "--spread-ms")
            options.spreadMs = std::stol(value);
        else if (name == "--ready-file")
            options.readyFile = value;
        else
            return false;
    }
    return options.count > 0 && argc % 2 == 1;
}

// The text of the first element whose name ends in `name`, or "".
std::string ElementText(const std::string& xml, const std::string& name)
{
    // Leaving out the "<" and the prefix lets the search match whatever namespace prefix the
    // client chose. In "<wsa:MessageID>urn:1</wsa:MessageID>" the name is found at 5, the text
    // begins at 5 + 9 + 1 = 15 and ends before the "<" at 20, which yields "urn:1".
    size_t at = xml.find(name + ">");
    if (at == std::string::npos)
        return "";
    size_t begin = at + name.size() + 1;
    size_t end = xml.find('<', begin);
    return end == std::string::npos ? "" : xml.substr(begin, end - begin);
}

bool IsProbe(const std::string& xml)
{
    // The "<" pins the end of the action's text. Without it, the action of a ProbeMatches would
    // count as a Probe too.
    return xml.find("/discovery/Probe<") != std::string::npos;
}

// The same arguments give the same UUID on every call, so a device keeps its identity from probe
// to probe. `kind` separates the endpoint address (0) from the message ID (1). Host 1, device 2,
// kind 0 gives urn:uuid:00000001-0000-4000-8000-000000000002, whose 45 characters fit the buffer.
std::string Uuid(unsigned host, long device, unsigned kind)
{
    char text[64];
    std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-4000-8000-%012lx", host, kind,
                  static_cast<unsigned long>(device));
    return text;
}

// A ProbeMatches for one device, answering the probe `relatesTo`.
std::string ProbeMatches(const Options& options, long device, const std::string& relatesTo)
{
    // Host and number together keep names distinct across several responders: device 5 of host 2
    // is BenchCam_2_5. RelatesTo repeats the probe's message ID, by which a WS-Discovery client
    // ties the answer to its own Probe.
    std::string name = "BenchCam_" + std::to_string(options.host) + "_" + std::to_string(device);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
           "<SOAP-ENV:Header>"
           "<wsa:MessageID>" + Uuid(options.host, device, 1) + "</wsa:MessageID>"
           "<wsa:RelatesTo>" + relatesTo + "</wsa:RelatesTo>"
           "<wsa:To SOAP-ENV:mustUnderstand=\"true\">"
           "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
           "<wsa:Action SOAP-ENV:mustUnderstand=\"true\">"
           "http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
           "<d:AppSequence SOAP-ENV:mustUnderstand=\"true\" MessageNumber=\"1\" InstanceId=\"1\"/>"
           "</SOAP-ENV:Header>"
           "<SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch>"
           "<wsa:EndpointReference><wsa:Address>" + Uuid(options.host, device, 0) +
           "</wsa:Address></wsa:EndpointReference>"
           "<d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types>"
           "<d:Scopes>onvif://www.onvif.org/type/video_encoder"
           " onvif://www.onvif.org/Profile/Streaming onvif://www.onvif.org/hardware/BenchCam"
           " onvif://www.onvif.org/name/" + name + "</d:Scopes>"
           "<d:XAddrs>http://" + options.address + "/onvif/device_service</d:XAddrs>"
           "<d:MetadataVersion>1</d:MetadataVersion>"
           "</d:ProbeMatch></d:ProbeMatches></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

int OpenSocket()
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    // Lets other sockets on this host that also set the option share the discovery port; it has to
    // be set before bind.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int size = kSocketBufferBytes;
    // The FORCE variant goes past the system's limit on buffer sizes but needs the CAP_NET_ADMIN
    // capability. Without it the plain option is tried, which the kernel caps at that limit, so
    // the buffer may end up smaller.
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(kDiscoveryPort);
    ip_mreq group{};
    group.imr_multiaddr.s_addr = inet_addr(kDiscoveryGroup);
    group.imr_interface.s_addr = htonl(INADDR_ANY);
    // The membership is asked for only once bind has succeeded. Failure of either is reported
    // before close, which could change errno, and the descriptor does not leak.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        std::perror("onvif_responder: socket");
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the datagrams back to back, in batches.
void SendAll(int fd, std::vector<std::string*>& replies, const sockaddr_in& prober)
{
    // msg_name wants a pointer to non-const, hence the copy. All messages of the call share it.
    sockaddr_in to = prober;
    // 2500 replies go out as batches of 1024, 1024 and 452.
    for (size_t first = 0; first < replies.size(); first += kSendBatch) {
        size_t n = std::min<size_t>(kSendBatch, replies.size() - first);
        // Both vectors get their full size up front because each message keeps a pointer to its
        // iovec; growing them in the loop would move the elements and break those pointers.
        std::vector<iovec> iov(n);
        std::vector<mmsghdr> messages(n);
        for (size_t i = 0; i < n; ++i) {
            std::string& text = *replies[first + i];
            iov[i] = iovec{&text[0], text.size()};
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &to;
            messages[i].msg_hdr.msg_namelen = sizeof to;
            messages[i].msg_hdr.msg_iov = &iov[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        // sendmmsg may accept fewer messages than offered, so the loop resumes behind the last one
        // accepted until the batch is out.
        for (size_t sent = 0; sent < n;) {
            int got = sendmmsg(fd, messages.data() + sent, static_cast<unsigned>(n - sent), 0);
            if (got < 0 && errno == EINTR)
                continue;
            // Any error but an interruption gives up the remaining replies of this call; the
            // program itself goes on to the next probe.
            if (got <= 0) {
                std::perror("onvif_responder: sendmmsg");
                return;
            }
            sent += static_cast<size_t>(got);
        }
    }
}

// Every device's answer to one probe: back to back, or each when its delay
// is up.
void Answer(int fd, const Options& options, const sockaddr_in& prober, const std::string& probeId)
{
    struct Due {
        long ms;
        std::string text;
    };
    std::vector<Due> replies;
    replies.reserve(static_cast<size_t>(options.count));
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> delay(0, options.spreadMs);
    // All texts are built before the clock is read below, so the time spent building them does not
    // eat into the delays. Without a spread every delay is 0, which makes one single group.
    for (long device = 1; device <= options.count; ++device)
        replies.push_back(Due{options.spreadMs > 0 ? delay(random) : 0,
                              ProbeMatches(options, device, probeId)});
    // The sending loop relies on equal delays standing next to each other. A stable sort also
    // keeps the devices in numerical order within one delay.
    std::stable_sort(replies.begin(), replies.end(),
                     [](const Due& a, const Due& b) { return a.ms < b.ms; });

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (size_t first = 0; first < replies.size();) {
        long ms = replies[first].ms;
        timespec due = start;
        due.tv_sec += ms / 1000;
        due.tv_nsec += (ms % 1000) * 1000000L;
        // Carries full seconds, as the kernel refuses a tv_nsec of 1000000000 or more. A start at
        // 600000000 ns with a delay of 1500 ms gives 1100000000 ns, which becomes one more second
        // and 100000000 ns.
        if (due.tv_nsec >= 1000000000L) {
            due.tv_sec += 1;
            due.tv_nsec -= 1000000000L;
        }
        // The deadline is absolute, so time spent sending earlier groups does not add up, and an
        // interrupted sleep can be repeated with the same value. clock_nanosleep returns its error
        // instead of setting errno.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        }
        std::vector<std::string*> now;
        // Pointers into `replies` are sound here because the vector no longer changes after the
        // sort.
        for (; first < replies.size() && replies[first].ms == ms; ++first)
            now.push_back(&replies[first].text);
        SendAll(fd, now, prober);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: onvif_responder --count N --address A [--host H] [--spread-ms S]"
                     " [--ready-file F]\n";
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // The signals must be blocked before they can be read from the signalfd; otherwise their
    // default action would end the process at once.
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    int signals = signalfd(-1, &stop, SFD_CLOEXEC);
    int fd = OpenSocket();
    if (fd < 0 || signals < 0)
        return 1;
    // Written only when the socket is bound and in the group, so a script that waits for the file
    // cannot send its probe too early. The temporary stream is flushed and closed at the end of
    // the statement.
    if (!options.readyFile.empty())
        std::ofstream(options.readyFile) << "ready\n";
    std::cout << "onvif_responder ready" << std::endl;

    // Larger than any UDP payload over IPv4, so no probe is cut.
    std::vector<char> buffer(65536);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {signals, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        // Looked at before the socket, so a stop request wins over probes still waiting. Answer
        // runs on this same thread, so a signal that comes meanwhile is noticed once the last
        // delayed reply is out.
        if (fds[1].revents & POLLIN)
            break;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        // Zero is just an empty datagram, not an end of stream as with TCP.
        if (got <= 0)
            continue;
        std::string xml(buffer.data(), static_cast<size_t>(got));
        if (IsProbe(xml))
            Answer(fd, options, from, ElementText(xml, "MessageID"));
    }
    close(fd);
    close(signals);
    return 0;
}
