// The exporter's HTTP server: GET /metrics answered with the latest
// metrics, one thread and a few connections at a time, each with a
// bounded request and a deadline, so that no client can hold it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

// An address and port to listen on: "127.0.0.1:9465", "0.0.0.0:9465" or
// "[::1]:9465". Throws a usage error for anything else.
struct ListenAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string text;  // as given

    static ListenAddress Parse(const std::string& text);
};

class MetricsServer {
public:
    // Listens at once; throws a Failure naming the address when it cannot.
    explicit MetricsServer(const ListenAddress& listen);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // The body later scrapes get; from any thread.
    void Publish(std::string metrics);
    // Answers requests until `stop` is set (looked at four times a second).
    void Serve(const std::atomic<bool>& stop);

    // Requests are cut off past these.
    static constexpr size_t kMaxRequestBytes = 8192;
    static constexpr int kConnectionSeconds = 10;
    static constexpr size_t kMaxConnections = 32;

private:
    struct Connection;

    std::string Respond(const std::string& head) const;

    int listener_ = -1;
    mutable std::mutex mutex_;
    std::string metrics_;
};
