// The table of built-in command handlers, and the answers every family
// shares: device information, supported commands, action replies.
#include "CommandHandlers.h"

#include "BuiltInCommands.h"
#include "LandapTime.h"

namespace camsim {

// Both forms come from the one time passed in, so the clock text and the seconds of a reply cannot
// disagree, even when a second passes while it is being built.
ReplyContext contextAt(std::time_t now)
{
    return ReplyContext{formatLandapTime(now), static_cast<int64_t>(now)};
}

// Registers the two answers that need no credentials itself, then lets each family add its own
// entries to the same table.
CommandHandlers CommandHandlers::builtIn()
{
    CommandHandlers handlers;
    handlers.add(LANDAP_CMD_DEVICE_INFO, [](LiveCamera& camera, const Request&, const ReplyContext& context) {
        return HandlerResult{0, deviceInfoBody(camera, context), {}};
    });
    // Not checked for credentials: the finder asks for the list before it may have any.
    handlers.add(LANDAP_CMD_SUPPORTED, [](LiveCamera& camera, const Request&, const ReplyContext&) {
        return HandlerResult{0, supportedCommandsBody(camera.config()), {}};
    });
    addSettingsCommands(handlers);
    addNetworkCommands(handlers);
    addWirelessCommands(handlers);
    addTilvoCommands(handlers);
    return handlers;
}

void CommandHandlers::add(uint16_t command, CommandHandler handler, uint16_t onlyPort)
{
    // Assigning through the index replaces an earlier entry. A command code therefore has one
    // handler and one port rule, and the last add wins.
    handlers_[command] = Entry{std::move(handler), onlyPort};
}

// The pointer refers into the table. It survives later adds of other codes, but adding the same
// code again changes the handler behind it.
const CommandHandler* CommandHandlers::find(uint16_t command, uint16_t localPort) const
{
    auto it = handlers_.find(command);
    if (it == handlers_.end()) return nullptr;
    if (it->second.onlyPort != 0 && it->second.onlyPort != localPort) return nullptr;
    return &it->second.handler;
}

// Mixes what is fixed for the camera with its current settings, so a changed name or address shows
// in the next reply.
std::vector<uint8_t> deviceInfoBody(const LiveCamera& camera, const ReplyContext& context)
{
    const Camera& fixed = camera.config();
    const CameraSettings& settings = camera.settings();
    _LANDAP_Device_Info info;
    // Clearing the whole record first means that bytes no line below writes go out as zero and not
    // as leftover stack contents.
    std::memset(&info, 0, sizeof info);
    putText(info.identText1, fixed.identText1);
    putText(info.identText2, fixed.identText2);
    putText(info.modelName, fixed.model);
    putText(info.identText3, fixed.identText3);
    info.identWord.set(fixed.identWord);
    info.identValue.set(fixed.identValue);
    info.macAddress = fixed.mac;
    putText(info.cameraName, settings.name);
    info.ipAddress.set(settings.ip);
    info.webPort.set(settings.webPort);
    info.flags1 = fixed.flags1;
    info.flags2 = fixed.flags2;
    info.subnetMask.set(settings.mask);
    info.gateway.set(settings.gateway);
    info.dns1.set(settings.dns1);
    info.dns2.set(settings.dns2);
    info.dhcpEnabled = settings.dhcp ? 1 : 0;
    putText(info.clockText, camera.clockText(context.localClock, context.now));
    info.clockWord.set(settings.clockWord);
    info.clockByte = settings.clockByte;
    return bodyOf(info);
}

// Two bytes per code, low byte first and in configured order: {0xA1, 0xA5} becomes A1 00 A5 00. An
// empty list gives an empty body.
std::vector<uint8_t> supportedCommandsBody(const Camera& camera)
{
    std::vector<uint8_t> body(camera.supported.size() * 2);
    for (size_t i = 0; i < camera.supported.size(); ++i) le::store16(&body[i * 2], camera.supported[i]);
    return body;
}

// The body is made of 32-bit words. The first stays zero, so kActionBodySize must be at least 12
// for the writes at 4 and 8.
HandlerResult actionReply(const LiveCamera& camera, uint16_t command)
{
    std::vector<uint8_t> body(kActionBodySize, 0);
    le::store32(&body[4], camera.answers().resultValue);
    le::store32(&body[8], camera.answers().waitMsFor(command));
    return HandlerResult{0, std::move(body), {}};
}

// Wraps a handler so that it runs only once the credentials are accepted. Otherwise the reply has
// a zeroed body of refusalBodySize bytes.
CommandHandler authenticated(size_t refusalBodySize, CommandHandler answer)
{
    return [refusalBodySize, answer = std::move(answer)](LiveCamera& camera, const Request& request,
                                                         const ReplyContext& context) {
        switch (camera.checkCredentials(request)) {
        case CredentialCheck::accepted:
            return answer(camera, request, context);
        case CredentialCheck::refused:
            return HandlerResult{camera.answers().authErrorCode, std::vector<uint8_t>(refusalBodySize), {}};
        case CredentialCheck::locked:
            break;
        }
        // A locked camera answers with this fixed code, whereas the code for wrong credentials is
        // configurable per camera.
        return HandlerResult{LANDAP_ERR_NO_RETRY, std::vector<uint8_t>(refusalBodySize), {}};
    };
}

}  // namespace camsim
