// One line per datagram, flushed at once so a test reads what already
// happened:  RX|TX <unix time, ms> <peer ip>:<port> <local port> <hex bytes>
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace camsim {

class DatagramLog {
public:
    // An empty path logs nothing.
    DatagramLog(const std::string& path, bool logSent);
    ~DatagramLog();
    DatagramLog(const DatagramLog&) = delete;
    DatagramLog& operator=(const DatagramLog&) = delete;

    void received(const sockaddr_in& from, uint16_t localPort, const uint8_t* data, size_t length);
    void sent(const sockaddr_in& to, uint16_t localPort, const uint8_t* data, size_t length);

private:
    void write(const char* direction, const sockaddr_in& peer, uint16_t localPort,
               const uint8_t* data, size_t length);

    std::FILE* file_ = nullptr;
    bool logSent_;
    std::string line_;
};

}  // namespace camsim
