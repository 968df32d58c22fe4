// The built-in answers to LANDAP commands, kept in a table keyed by command
// code so a new command is one more entry.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Camera.h"
#include "Request.h"

namespace camsim {

// What is the same for every camera answering one request.
struct ReplyContext {
    std::string localClock;  // "YYYYMMDDhhmmss", for cameras whose clock is "now"
};

ReplyContext contextAt(std::time_t now);

struct HandlerResult {
    uint16_t errorCode = 0;
    std::vector<uint8_t> body;
};

// Gives nothing when the camera stays silent.
using CommandHandler =
    std::function<std::optional<HandlerResult>(const Camera&, const Request&, const ReplyContext&)>;

class CommandHandlers {
public:
    // 0xA1 device information and 0xA5 supported commands.
    static CommandHandlers builtIn();

    void add(uint16_t command, CommandHandler handler);
    const CommandHandler* find(uint16_t command) const;

private:
    std::unordered_map<uint16_t, CommandHandler> handlers_;
};

// The 312-byte body of a 0xA1 reply.
std::vector<uint8_t> deviceInfoBody(const Camera& camera, const ReplyContext& context);

// The body of a 0xA5 reply: the camera's list of command codes.
std::vector<uint8_t> supportedCommandsBody(const Camera& camera);

}  // namespace camsim
