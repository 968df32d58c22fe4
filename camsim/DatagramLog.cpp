// Writing the log of datagrams, one flushed line each.
#include "DatagramLog.h"

#include <arpa/inet.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace camsim {

// Appends a line of text to the log file for a datagram received and, if logSent is set, for one
// sent. Both go through write, which builds the line in line_, a member so that its memory is
// reused from call to call. With an empty path file_ stays null and write returns at once.
DatagramLog::DatagramLog(const std::string& path, bool logSent) : logSent_(logSent)
{
    if (path.empty()) return;
    // Append mode keeps the lines already in the file.
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) throw std::runtime_error("cannot open log " + path + ": " + std::strerror(errno));
}

DatagramLog::~DatagramLog()
{
    if (file_) std::fclose(file_);
}

void DatagramLog::received(const sockaddr_in& from, uint16_t localPort, const uint8_t* data, size_t length)
{
    write("RX", from, localPort, data, length);
}

void DatagramLog::sent(const sockaddr_in& to, uint16_t localPort, const uint8_t* data, size_t length)
{
    if (logSent_) write("TX", to, localPort, data, length);
}

void DatagramLog::write(const char* direction, const sockaddr_in& peer, uint16_t localPort,
                        const uint8_t* data, size_t length)
{
    if (!file_) return;
    timeval now{};
    gettimeofday(&now, nullptr);
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    char head[96];
    // Microseconds are cut to milliseconds and padded to three digits: 45678 becomes 045.
    std::snprintf(head, sizeof head, "%s %lld.%03ld %s:%u %u ", direction,
                  static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_usec / 1000), ip,
                  ntohs(peer.sin_port), localPort);

    static const char digits[] = "0123456789abcdef";
    line_.assign(head);
    line_.reserve(line_.size() + 2 * length + 1);
    for (size_t i = 0; i < length; ++i) {
        // High half first, so the byte 0xA1 is written as "a1".
        line_ += digits[data[i] >> 4];
        line_ += digits[data[i] & 15];
    }
    line_ += '\n';
    std::fwrite(line_.data(), 1, line_.size(), file_);
    std::fflush(file_);
}

}  // namespace camsim
