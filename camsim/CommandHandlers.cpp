#include "CommandHandlers.h"

#include <cstdio>
#include <cstring>

#include "LANDAPPacket.h"

namespace camsim {

namespace {

// Texts fill their field; one of exactly the field's size goes without NUL.
template <size_t N>
void putText(char (&field)[N], const std::string& text)
{
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

}  // namespace

ReplyContext contextAt(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return ReplyContext{text};
}

CommandHandlers CommandHandlers::builtIn()
{
    CommandHandlers handlers;
    handlers.add(LANDAP_CMD_DEVICE_INFO,
                 [](const Camera& camera, const Request&, const ReplyContext& context) {
                     return std::optional<HandlerResult>({0, deviceInfoBody(camera, context)});
                 });
    handlers.add(LANDAP_CMD_SUPPORTED, [](const Camera& camera, const Request&, const ReplyContext&) {
        return std::optional<HandlerResult>({0, supportedCommandsBody(camera)});
    });
    return handlers;
}

void CommandHandlers::add(uint16_t command, CommandHandler handler)
{
    handlers_[command] = std::move(handler);
}

const CommandHandler* CommandHandlers::find(uint16_t command) const
{
    auto it = handlers_.find(command);
    return it == handlers_.end() ? nullptr : &it->second;
}

std::vector<uint8_t> deviceInfoBody(const Camera& camera, const ReplyContext& context)
{
    _LANDAP_Device_Info info;
    std::memset(&info, 0, sizeof info);
    putText(info.identText1, camera.identText1);
    putText(info.identText2, camera.identText2);
    putText(info.modelName, camera.model);
    putText(info.identText3, camera.identText3);
    info.identWord.set(camera.identWord);
    info.identValue.set(camera.identValue);
    info.macAddress = camera.mac;
    putText(info.cameraName, camera.name);
    info.ipAddress.set(camera.ip);
    info.webPort.set(camera.webPort);
    info.flags1 = camera.flags1;
    info.flags2 = camera.flags2;
    info.subnetMask.set(camera.mask);
    info.gateway.set(camera.gateway);
    info.dns1.set(camera.dns1);
    info.dns2.set(camera.dns2);
    info.dhcpEnabled = camera.dhcp ? 1 : 0;
    putText(info.clockText, camera.clock == "now" ? context.localClock : camera.clock);
    info.clockWord.set(camera.clockWord);
    info.clockByte = camera.clockByte;

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
    return std::vector<uint8_t>(bytes, bytes + sizeof info);
}

std::vector<uint8_t> supportedCommandsBody(const Camera& camera)
{
    std::vector<uint8_t> body(camera.supported.size() * 2);
    for (size_t i = 0; i < camera.supported.size(); ++i) le::store16(&body[i * 2], camera.supported[i]);
    return body;
}

}  // namespace camsim
