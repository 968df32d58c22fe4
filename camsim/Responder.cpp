// Which cameras answer a request, with which bytes, after their faults.
#include "Responder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "LANDAPPacket.h"

namespace camsim {

// Finds the cameras a request is meant for and builds their replies. respond passes a discovery
// request to every camera and any other to the one with the target MAC; answer then settles the
// rules, runs the handler on that camera's state and has assembleReply build the bytes. states_
// and requestsSeen_ share the index of cameras_, which must stay declared first because their
// sizes come from it.
Responder::Responder(std::vector<Camera> cameras, CommandHandlers handlers)
    : cameras_(std::move(cameras)),
      states_(cameras_.size()),
      handlers_(std::move(handlers)),
      requestsSeen_(cameras_.size())
{
    indexByMac_.reserve(cameras_.size());
    for (size_t i = 0; i < cameras_.size(); ++i) {
        // emplace leaves an existing key alone and reports false, which shows the duplicate. The
        // message counts cameras from 1.
        if (!indexByMac_.emplace(macKey(cameras_[i].mac), i).second)
            throw std::invalid_argument("two cameras have the same MAC (camera " +
                                        std::to_string(i + 1) + ")");
    }
}

void Responder::respond(const Request& request, const ReplyContext& context,
                        std::vector<OutgoingReply>& out)
{
    if (request.isDiscovery()) {
        for (size_t i = 0; i < cameras_.size(); ++i) answer(i, request, context, out);
        return;
    }
    auto it = indexByMac_.find(macKey(request.target));
    // A MAC that no camera has gets no reply.
    if (it != indexByMac_.end()) answer(it->second, request, context, out);
}

void Responder::answer(size_t index, const Request& request, const ReplyContext& context,
                       std::vector<OutgoingReply>& out)
{
    const Camera& config = cameras_[index];
    const bool discovery = request.isDiscovery();
    // Counted before any rule can end the call, so requests left unanswered count too.
    uint32_t seen = ++requestsSeen_[index];

    ReplyRules rules = config.faults.forRequest(discovery);
    auto entry = config.commands.find(request.command);
    if (entry != config.commands.end()) {
        ReplyRules commandRules = entry->second.forRequest(discovery);
        // answerFrom given for the command counts that command's requests only.
        if (commandRules.answerFrom)
            seen = ++commandRequestsSeen_[(static_cast<uint64_t>(index) << 16) | request.command];
        rules.overlay(commandRules);
    }
    if (rules.silent.value_or(false)) return;
    // With answerFrom 3 the first two requests stay unanswered and the third gets a reply.
    if (seen < rules.answerFrom.value_or(1)) return;

    const CommandHandler* handler = handlers_.find(request.command, request.localPort);
    // A command without a handler is still answered if the camera configures it; its body is empty
    // unless a rule gives one.
    if (!handler && entry == config.commands.end()) return;

    // A configured body is an answer of its own: the camera does not run
    // the command, so nothing changes and no credentials are checked.
    LiveCamera camera(config, states_[index]);
    HandlerResult result;
    if (handler && !rules.body) result = (*handler)(camera, request, context);

    size_t datagrams = 1 + result.moreBodies.size();
    // Limits what is sent, not what is run: the handler has already done its work. One body plus
    // four more with a limit of 2 sends two datagrams, and a limit of 0 sends none.
    if (rules.surveyStopAfter) datagrams = std::min<size_t>(datagrams, *rules.surveyStopAfter);
    for (size_t i = 0; i < datagrams; ++i) {
        const std::vector<uint8_t>& body = i == 0 ? result.body : result.moreBodies[i - 1];
        OutgoingReply reply;
        reply.bytes = assembleReply(camera, request, rules, result.errorCode, body);
        reply.broadcast = config.replyByBroadcast;
        reply.delayMs = rules.delayMs.value_or(0);
        // The copy has to come before the move below, which empties reply.
        if (rules.answerTwice.value_or(false)) out.push_back(reply);
        out.push_back(std::move(reply));
    }
}

std::vector<uint8_t> assembleReply(const LiveCamera& camera, const Request& request,
                                   const ReplyRules& rules, uint16_t errorCode,
                                   const std::vector<uint8_t>& handlerBody)
{
    std::vector<uint8_t> body = rules.body ? *rules.body : handlerBody;
    // Cuts the body or pads it with zeros. Done before the header is filled, so the default
    // bodyLength matches the new size.
    if (rules.bodySize) body.resize(*rules.bodySize, 0);

    LANDAPHeader header;
    header.magic.set(rules.magic.value_or(LANDAP_REPLY_MAGIC));
    // The sum is cut to 16 bits, so 65535 with a delta of 1 becomes 0.
    header.sequence.set(static_cast<uint16_t>(request.sequence + rules.sequenceDelta.value_or(0)));
    header.command.set(rules.command.value_or(request.command));
    header.targetMAC = camera.config().mac;
    header.cameraIP.set(camera.settings().ip);
    header.errorCode.set(rules.errorCode.value_or(errorCode));
    header.protoVersion.set(rules.protoVersion.value_or(LANDAP_PROTO_VERSION));
    header.bodyLength.set(rules.bodyLength.value_or(static_cast<uint16_t>(body.size())));

    std::vector<uint8_t> bytes(LANDAP_HEADER_SIZE + body.size());
    std::memcpy(bytes.data(), &header, LANDAP_HEADER_SIZE);
    if (!body.empty()) std::memcpy(bytes.data() + LANDAP_HEADER_SIZE, body.data(), body.size());
    // Applied last, so the header keeps the bodyLength from before the cut. A size above the
    // datagram's own pads it with zeros.
    if (rules.cutTo) bytes.resize(*rules.cutTo, 0);
    return bytes;
}

}  // namespace camsim
