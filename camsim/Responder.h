// Decides which cameras answer a request and with which bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Camera.h"
#include "CommandHandlers.h"
#include "LiveCamera.h"
#include "Request.h"

namespace camsim {

struct OutgoingReply {
    std::vector<uint8_t> bytes;
    bool broadcast = false;  // to 255.255.255.255 at the requester's port
    uint32_t delayMs = 0;
};

class Responder {
public:
    Responder(std::vector<Camera> cameras, CommandHandlers handlers);

    // Appends every reply the cameras send to `request`, in camera order.
    void respond(const Request& request, const ReplyContext& context,
                 std::vector<OutgoingReply>& out);

    size_t cameraCount() const { return cameras_.size(); }

private:
    void answer(size_t index, const Request& request, const ReplyContext& context,
                std::vector<OutgoingReply>& out);

    std::vector<Camera> cameras_;
    std::vector<std::unique_ptr<CameraState>> states_;  // per camera, empty until a command changes it
    CommandHandlers handlers_;
    std::unordered_map<uint64_t, size_t> indexByMac_;
    std::vector<uint32_t> requestsSeen_;  // per camera, all commands
    std::unordered_map<uint64_t, uint32_t> commandRequestsSeen_;  // by (camera, command)
};

// One datagram a camera sends for `request` once `rules` are applied to
// the body and error code its handler chose.
std::vector<uint8_t> assembleReply(const LiveCamera& camera, const Request& request,
                                   const ReplyRules& rules, uint16_t errorCode,
                                   const std::vector<uint8_t>& body);

}  // namespace camsim
