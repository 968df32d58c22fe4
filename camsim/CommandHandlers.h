// The built-in answers to LANDAP commands, kept in a table keyed by command
// code so a new command is one more entry.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "LiveCamera.h"
#include "Request.h"

namespace camsim {

// What is the same for every camera answering one request.
struct ReplyContext {
    std::string localClock;  // "YYYYMMDDhhmmss", for cameras whose clock is "now"
    int64_t now = 0;         // host time in seconds
};

ReplyContext contextAt(std::time_t now);

struct HandlerResult {
    uint16_t errorCode = 0;
    std::vector<uint8_t> body;
    std::vector<std::vector<uint8_t>> moreBodies;  // further datagrams of a reply that spans several
};

using CommandHandler = std::function<HandlerResult(LiveCamera&, const Request&, const ReplyContext&)>;

class CommandHandlers {
public:
    // Every command the cameras play (README.md lists them).
    static CommandHandlers builtIn();

    // `onlyPort` 0: answered on both of camsim's ports.
    void add(uint16_t command, CommandHandler handler, uint16_t onlyPort = 0);
    // Nothing when the command has no handler for requests to `localPort`.
    const CommandHandler* find(uint16_t command, uint16_t localPort) const;

private:
    struct Entry {
        CommandHandler handler;
        uint16_t onlyPort = 0;
    };
    std::unordered_map<uint16_t, Entry> handlers_;
};

// The 312-byte body of a 0xA1 reply.
std::vector<uint8_t> deviceInfoBody(const LiveCamera& camera, const ReplyContext& context);

// The body of a 0xA5 reply: the camera's list of command codes.
std::vector<uint8_t> supportedCommandsBody(const Camera& camera);

}  // namespace camsim
