// camfinder exporter on a virtual LAN: the metrics of cameras that answer,
// clash and leave, as promtool checks them and a real Prometheus server
// scrapes and queries them; and its HTTP server against bad requests and
// clients that connect and send nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Subprocess.h"
#include "VirtualLan.h"

using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// A TCP connection from the calling thread's namespace to 127.0.0.1.
class Connection {
public:
    // Does not throw: a failed socket or connect only shows in Connected(), which callers check
    // first. The socket belongs to the network namespace its thread is in at this moment, so tests
    // call enterFinder() before they open one.
    explicit Connection(uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Connection() { close(fd_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const { return connected_; }
    // Sends what it can of `data`; the server may close before it has all.
    void Send(const std::string& data) const
    {
        for (size_t sent = 0; sent < data.size();) {
            // MSG_NOSIGNAL makes a write to a closed connection fail with an error; otherwise
            // SIGPIPE would end the whole test process. send() may take only part of the data,
            // hence the loop.
            const ssize_t put = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return;
            sent += static_cast<size_t>(put);
        }
    }
    // Everything until the server closes, or what came by `timeout`.
    std::string ReceiveAll(std::chrono::milliseconds timeout, bool* closed = nullptr) const
    {
        std::string got;
        // One deadline for the whole reply, so a server that trickles bytes cannot extend the
        // wait.
        const auto until = Clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            // 0 is an orderly close and a negative value an error such as a reset; both count as
            // closed by the server.
            if (n <= 0) {
                // Only ever set to true, so the caller must put false in it beforehand. A timeout
                // leaves it untouched.
                if (closed)
                    *closed = true;
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

struct Reply {
    std::string statusLine;
    std::string head;
    std::string body;
};

// Opens a new connection for each request and reads until the server closes it; a server that kept
// it open would cost the full 5 seconds. A refused connection gives an empty Reply, which callers
// see as an empty status line or body.
Reply Exchange(const std::string& request, uint16_t port = 9465)
{
    Connection connection(port);
    if (!connection.Connected())
        return {};
    connection.Send(request);
    const std::string raw = connection.ReceiveAll(5s);
    Reply reply;
    const size_t headEnd = raw.find("\r\n\r\n");
    // The head includes the status line but not the last header's own line end, which is the first
    // half of the blank line marker. Without that marker headEnd is npos, so the head is all that
    // came and the body stays empty.
    reply.head = raw.substr(0, headEnd);
    reply.statusLine = raw.substr(0, raw.find("\r\n"));
    if (headEnd != std::string::npos)
        reply.body = raw.substr(headEnd + 4);
    return reply;
}

std::string Scrape()
{
    return Exchange("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1:9465\r\n\r\n").body;
}

// The samples of a scrape, "name{labels}" to value.
std::map<std::string, double> Samples(const std::string& body)
{
    std::map<std::string, double> samples;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the last space, because label values may hold spaces: `up{name="Front door"}
        // 1` gives the key `up{name="Front door"}` and the value 1. This relies on samples without
        // a trailing timestamp.
        const size_t space = line.rfind(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos)
            continue;
        samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return samples;
}

// Waits until `done` holds, trying every 200 ms up to `timeout`.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout)
{
    // The sleep is the loop's step, so the first try comes at once. The timeout does not cut short
    // a try that is under way.
    for (const auto until = Clock::now() + timeout; Clock::now() < until;
         std::this_thread::sleep_for(200ms))
        if (done())
            return true;
    // One last try after the deadline, for a condition that came true during the final sleep.
    return done();
}

// Runs the exporter in the namespace "f" with its output going to `log`. Callers poll with WaitFor
// before they rely on its metrics.
std::unique_ptr<ChildProcess> StartExporter(
    const VirtualLan& lan, const std::string& log,
    std::optional<std::vector<std::string>> environment = std::nullopt)
{
    return std::make_unique<ChildProcess>(
        Command({CAMFINDER_BINARY, "exporter", "--interval", "1"}, lan.namespaceOf("f"),
                std::move(environment)),
        ChildStreams{-1, -1, -1, log});
}

json Camera(const std::string& mac, const std::string& name, const std::string& ip)
{
    return {{"mac", mac}, {"name", name}, {"model", "QV-100"}, {"ip", ip},
            {"mask", "255.255.255.0"}, {"gateway", "192.0.2.1"}};
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    char two[3];
    // Unsigned, because a negative char would be widened: 0xfe would print as fffffffe and be cut
    // to "ff".
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

// The name of a camera that would break a careless exporter's output: a
// quote, a backslash, a line end and bytes that are no UTF-8.
const std::string kHostileName = "Q\"\\\n\xff\xfe" "x";
// What kHostileName must become in a label: quote, backslash and line end each escaped with a
// backslash, and each of the two invalid bytes replaced by U+FFFD, which is ef bf bd in UTF-8.
const std::string kHostileLabel = "Q\\\"\\\\\\n\xef\xbf\xbd\xef\xbf\xbdx";

// One LAN, one set of four cameras and one running exporter serve all tests of this suite, so a
// test must not change them for the next.
class ExporterOnTheLan : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lan = new VirtualLan(1);
        json hostile = Camera("02:00:00:00:53:04", "", "192.0.2.104");
        // The name travels as hex digits because dump() throws on a string that is not valid
        // UTF-8.
        hostile.erase("name");
        hostile["nameHex"] = Hex(kHostileName);
        lan->startCamsim(1, json{{"cameras",
                                  {Camera("02:00:00:00:53:01", "Door", "192.0.2.101"),
                                   Camera("02:00:00:00:53:02", "Yard", "192.0.2.150"),
                                   Camera("02:00:00:00:53:03", "Gate", "192.0.2.150"), hostile}}}
                                .dump());
        exporter = StartExporter(*lan, "/tmp/" + lan->name() + "-exporter.log").release();
        lan->enterFinder();
        // A missing sample reads as 0 through operator[], so an exporter that does not listen yet
        // simply counts as not done.
        ASSERT_TRUE(WaitFor([] { return Samples(Scrape())["qvffinder_searches_total"] >= 1; }, 20s))
            << "the exporter finished no search";
    }

    static void TearDownTestSuite()
    {
        // The exporter runs inside the LAN's namespace, so it goes first; the thread then leaves
        // the namespace before the LAN is deleted.
        delete exporter;
        lan->leave();
        delete lan;
    }

    static VirtualLan* lan;
    static ChildProcess* exporter;
};

VirtualLan* ExporterOnTheLan::lan = nullptr;
ChildProcess* ExporterOnTheLan::exporter = nullptr;

TEST_F(ExporterOnTheLan, MetricsNameEveryCameraAndPassPromtool)
{
    const Reply reply = Exchange("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(reply.head.find("\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"),
              std::string::npos)
        << reply.head;
    auto samples = Samples(reply.body);
    // The keys are the scraped text itself, so the order of the labels matters as much as their
    // values.
    const std::string door =
        "{mac=\"02:00:00:00:53:01\",name=\"Door\",model=\"QV-100\",address=\"192.0.2.101\","
        "adapter=\"eth0\"}";
    EXPECT_EQ(samples["qvffinder_camera_up" + door], 1) << reply.body;
    const double heard = samples["qvffinder_camera_last_heard_timestamp_seconds" + door];
    // std::time() drops the fraction of the second, so a fresh timestamp may lie up to a second
    // ahead of it.
    EXPECT_LE(heard, std::time(nullptr) + 1.0);
    EXPECT_GE(heard, std::time(nullptr) - 30.0);
    EXPECT_EQ(samples["qvffinder_camera_up{mac=\"02:00:00:00:53:04\",name=\"" + kHostileLabel +
                      "\",model=\"QV-100\",address=\"192.0.2.104\",adapter=\"eth0\"}"],
              1)
        << reply.body;
    EXPECT_EQ(samples["qvffinder_adapter_cameras{adapter=\"eth0\"}"], 4);
    EXPECT_EQ(samples["qvffinder_adapter_searched{adapter=\"eth0\"}"], 1);
    // Uses count(), as operator[] could not tell a missing sample from one with the value 0.
    EXPECT_EQ(samples.count("qvffinder_adapter_searched{adapter=\"lo\"}"), 0u);
    // Yard and Gate answer with one address.
    EXPECT_EQ(samples["qvffinder_address_conflicts"], 1);
    EXPECT_EQ(samples["qvffinder_address_conflict_cameras{adapter=\"eth0\",address=\"192.0.2.150\"}"], 2);
    EXPECT_EQ(samples["qvffinder_search_lost_answers"], 0);
    EXPECT_GE(samples["qvffinder_search_duration_seconds"], 3);
    EXPECT_LT(samples["qvffinder_search_duration_seconds"], 10);
    EXPECT_EQ(samples["qvffinder_exporter_build_info{version=\"" PROJECT_VERSION_TEXT
                      "\",library_version=\"" PROJECT_VERSION_TEXT "\"}"],
              1);

    RunOptions options;
    options.input = reply.body;
    const ProcessResult check = RunCommand(Command({PROMTOOL_BINARY, "check", "metrics"}), options);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // The exit status is not enough here: promtool must also have nothing to remark on.
    EXPECT_EQ(check.out + check.err, "");
}

// One request and the status line it must get; `what` names the case when a check fails. The
// request is a std::string because it may contain zero bytes.
struct BadRequest {
    const char* what;
    std::string request;
    std::string statusLine;
};

TEST_F(ExporterOnTheLan, BadRequestsGetAnErrorAndIdleClientsHoldNothing)
{
    // Opened first: a client that connects and never sends its request.
    Connection idle(9465);
    ASSERT_TRUE(idle.Connected());

    // The "not HTTP" case gives its length, 5 + 6 + 4 = 15 bytes, since its zero byte would
    // otherwise end the string after four. The line without end never sends a blank line, so the
    // server has to refuse it by size instead of waiting for the rest. The last case is a valid
    // request: a query string must not hide the path.
    const std::vector<BadRequest> cases = {
        {"another method", "POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 405 Method Not Allowed"},
        {"another path", "GET /other HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"no version", "GET /metrics\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"not HTTP", std::string("\x16\x03\x01\x02\x00 hello\r\n\r\n", 15),
         "HTTP/1.1 400 Bad Request"},
        {"a head past 8192 bytes",
         "GET /metrics HTTP/1.1\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a line without end", "GET /metrics HTTP/1.1\r\nX: " + std::string(200000, 'b'),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a query", "GET /metrics?debug=1 HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
    };
    for (const BadRequest& c : cases)
        EXPECT_EQ(Exchange(c.request).statusLine, c.statusLine) << c.what;
    const Reply head = Exchange("HEAD /metrics HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.body, "");

    // More silent clients than the server keeps: the one that has waited
    // longest is closed for each newcomer, and a scrape still gets through.
    std::vector<std::unique_ptr<Connection>> silent;
    for (int i = 0; i < 40; ++i)
        silent.push_back(std::make_unique<Connection>(9465));
    // Taken after the newest client has connected, so the measured time can be a little shorter
    // than the server's own; the lower bound of 9 seconds allows for it.
    const auto newestSince = Clock::now();
    const auto start = Clock::now();
    EXPECT_NE(Samples(Scrape()).count("qvffinder_searches_total"), 0u);
    // Far below the 10 seconds a silent client may stay, so the scrape cannot have waited for one
    // to expire.
    EXPECT_LT(Clock::now() - start, 2s);
    bool closed = false;
    // `idle` was opened before the other 40, which makes it the one to be dropped. It must be
    // closed without having been sent a single byte.
    EXPECT_EQ(idle.ReceiveAll(2s, &closed), "");
    EXPECT_TRUE(closed) << "the longest waiting client was kept";

    // The newest is closed once its 10 seconds are up.
    closed = false;
    // Waits longer than the 13 seconds allowed below, so that a late close is still measured.
    EXPECT_EQ(silent.back()->ReceiveAll(15s, &closed), "");
    EXPECT_TRUE(closed);
    const auto held = Clock::now() - newestSince;
    EXPECT_GE(held, 9s);
    EXPECT_LT(held, 13s);
}

// RunCommand returns the exit status, so the exporter has to give up by itself in both cases:
// status 2 for an argument it cannot read, 1 for a well-formed address it cannot bind.
TEST(ExporterListen, AnAddressItCannotTakeIsAUsageErrorOrSaysWhy)
{
    VirtualLan lan(0);
    const std::string f = lan.namespaceOf("f");
    const ProcessResult bad =
        RunCommand(Command({CAMFINDER_BINARY, "exporter", "--listen", "localhost"}, f));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--listen wants ADDRESS:PORT"), std::string::npos) << bad.err;
    // An address the host does not have.
    const ProcessResult taken =
        RunCommand(Command({CAMFINDER_BINARY, "exporter", "--listen", "203.0.113.9:9465"}, f));
    EXPECT_EQ(taken.status, 1);
    // The end of the message is the system's text for EADDRNOTAVAIL.
    EXPECT_NE(taken.err.find("cannot listen on 203.0.113.9:9465: Cannot assign requested address"),
              std::string::npos)
        << taken.err;
}

TEST(ExporterLosingAnswers, SaysWhatItsSearchesLost)
{
    // Every socket of the exporter may hold a couple of answers only, as on
    // a host with a tiny net.core.rmem_max, and 300 cameras answer at once.
    VirtualLan lan(1);
    lan.startCamsim(1, json{{"generate", {{"count", 300}, {"macBase", "02:00:00:00:60:01"},
                                          {"ipBase", "198.51.100.1"}}}}.dump());
    // Preloaded ahead of AddressSanitizer's runtime in a sanitizer build.
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    std::vector<std::string> environment;
    // Copies the environment but takes ASAN_OPTIONS out, so that it is added back just once, with
    // the extra option after a colon: ASAN_OPTIONS=detect_leaks=0 becomes
    // ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0. Without that option the sanitizer
    // stops a process whose runtime is not loaded first.
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind("ASAN_OPTIONS=", 0) == 0)
            asan = std::string(*variable) + ":verify_asan_link_order=0";
        else
            environment.push_back(*variable);
    }
    environment.push_back(asan);
    environment.push_back("LD_PRELOAD=" RECEIVE_BUFFER_CLAMP);
    auto exporter = StartExporter(lan, "/tmp/" + lan.name() + "-exporter.log", environment);
    lan.enterFinder();
    // Declared outside the lambda so that the checks below read the very scrape that ended the
    // wait.
    std::map<std::string, double> samples;
    EXPECT_TRUE(WaitFor([&] {
        samples = Samples(Scrape());
        return samples["qvffinder_searches_total"] >= 1;
    }, 40s));
    EXPECT_GT(samples["qvffinder_search_lost_answers"], 0);
    // The two agree because the scrape is taken soon after the first search; later searches would
    // add to the total.
    EXPECT_EQ(samples["qvffinder_search_lost_answers_total"], samples["qvffinder_search_lost_answers"]);
    EXPECT_LT(samples["qvffinder_adapter_cameras{adapter=\"eth0\"}"], 300);
    lan.leave();
}

// The README's example alert rule, as the README shows it.
std::string ReadmeAlertRule()
{
    std::ifstream file(README_FILE);
    std::stringstream text;
    text << file.rdbuf();
    std::smatch found;
    const std::string readme = text.str();
    // Matches the first yaml block that starts with "groups:". The text runs to the next backtick,
    // so the rule itself must not contain one.
    static const std::regex block("```yaml\n(groups:\n[^`]*)```");
    // `found` points into `readme`, which must outlive it. A file that cannot be read or has no
    // such block gives "", which the test asserts against.
    return std::regex_search(readme, found, block) ? found[1].str() : "";
}

// Runs an instant query against Prometheus on port 9090. Every failure, from a refused connection
// to an unexpected reply, gives an empty array, so WaitFor can poll while the server is still
// starting.
json Query(const std::string& promql)
{
    std::string encoded;
    for (unsigned char c : promql) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        // Escapes everything but letters and digits: " == 1" becomes "%20%3D%3D%201".
        encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    // "Connection: close" makes the server end the connection after its reply; otherwise each
    // query would wait for Exchange's timeout.
    const Reply reply = Exchange("GET /api/v1/query?query=" + encoded + " HTTP/1.1\r\n"
                                 "Host: 127.0.0.1\r\nConnection: close\r\n\r\n",
                                 9090);
    try {
        // An empty body makes parse() throw, and a reply without "data" or "result" falls back to
        // the defaults.
        return json::parse(reply.body).value("data", json::object()).value("result", json::array());
    } catch (const json::exception&) {
        return json::array();
    }
}

std::vector<std::string> MacsOf(const json& result)
{
    std::vector<std::string> macs;
    for (const json& series : result)
        macs.push_back(series["metric"].value("mac", ""));
    // Sorted, so that the comparison does not depend on the order of the series.
    std::sort(macs.begin(), macs.end());
    return macs;
}

TEST(ExporterWithPrometheus, ScrapedItSeesACameraLeaveAndTheReadmeAlertPend)
{
    const std::string rule = ReadmeAlertRule();
    ASSERT_NE(rule, "") << "no alert rule in README.md";
    VirtualLan lan(2);
    const std::string work = "/tmp/" + lan.name() + "-prometheus";
    ASSERT_EQ(RunCommand(Command({"mkdir", "-p", work + "/data"})).status, 0);
    // Each temporary stream is flushed and closed at the end of its statement, so the files are
    // complete before promtool and Prometheus read them.
    std::ofstream(work + "/alerts.yml") << rule;
    std::ofstream(work + "/prometheus.yml")
        << "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
           "rule_files: [" << work << "/alerts.yml]\n"
           "scrape_configs:\n  - job_name: cameras\n    static_configs:\n"
           "      - targets: ['127.0.0.1:9465']\n";
    const ProcessResult rules =
        RunCommand(Command({PROMTOOL_BINARY, "check", "rules", work + "/alerts.yml"}));
    EXPECT_EQ(rules.status, 0) << rules.out << rules.err;

    lan.startCamsim(1, json{{"cameras", {Camera("02:00:00:00:54:01", "Stays", "192.0.2.101")}}}.dump());
    // The second camera has a simulator of its own, so stopping that one leaves the first
    // answering.
    lan.startCamsim(2, json{{"cameras", {Camera("02:00:00:00:54:02", "Leaves", "192.0.2.102")}}}.dump());
    auto exporter = StartExporter(lan, work + "/exporter.log");
    ChildProcess prometheus(
        Command({PROMETHEUS_BINARY, "--config.file=" + work + "/prometheus.yml",
                 "--storage.tsdb.path=" + work + "/data", "--web.listen-address=127.0.0.1:9090",
                 "--log.level=warn"},
                lan.namespaceOf("f")),
        ChildStreams{-1, -1, -1, work + "/prometheus.log"});
    lan.enterFinder();

    const std::vector<std::string> both = {"02:00:00:00:54:01", "02:00:00:00:54:02"};
    EXPECT_TRUE(WaitFor([&] { return MacsOf(Query("qvffinder_camera_up == 1")) == both; }, 30s))
        << Query("qvffinder_camera_up").dump();
    lan.stopCamsim(2);
    const std::vector<std::string> left = {"02:00:00:00:54:02"};
    // Exact equality checks two things: the lost camera is still reported, with the value 0, and
    // the other has not dropped to 0.
    EXPECT_TRUE(WaitFor([&] { return MacsOf(Query("qvffinder_camera_up == 0")) == left; }, 30s))
        << Query("qvffinder_camera_up").dump();
    // ALERTS has a series for pending alerts as well as firing ones, and the query does not ask
    // for a state, so the test need not wait until the alert fires.
    EXPECT_TRUE(WaitFor([&] { return MacsOf(Query("ALERTS{alertname=\"CameraDown\"}")) == left; }, 10s))
        << Query("ALERTS").dump();
    // Silent since the search before the one that missed it.
    const json silent = Query("time() - qvffinder_camera_last_heard_timestamp_seconds{mac=\"" +
                              left[0] + "\"}");
    // An assertion, because the next line indexes the first element.
    ASSERT_EQ(silent.size(), 1u) << silent.dump();
    // Prometheus gives a value as a pair of timestamp and text, so the number is read from the
    // string at index 1.
    EXPECT_GT(std::stod(silent[0]["value"][1].get<std::string>()), 0);
    lan.leave();
    RunCommand(Command({"rm", "-rf", work}));
}

}  // namespace
