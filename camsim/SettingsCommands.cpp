// Basic settings, credentials and the maintenance commands.
#include "BuiltInCommands.h"

namespace camsim {

namespace {

// Replaces the name, addresses, web port and DHCP flag together. A field the sender leaves zero is
// stored as zero, so a caller must send the full record and not just what changed.
HandlerResult setBasicSettings(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    const auto set = requestRecord<_LANDAP_Basic_Set>(request, kDataOffset);
    CameraSettings& settings = camera.changeSettings();
    settings.name = textOf(set.cameraName);
    settings.ip = set.ipAddress.get();
    settings.webPort = set.webPort.get();
    // The two flag bytes travel as zeros; the camera keeps its own.
    settings.mask = set.subnetMask.get();
    settings.gateway = set.gateway.get();
    settings.dns1 = set.dns1.get();
    settings.dns2 = set.dns2.get();
    // Turns the byte into a plain yes or no: 1 and 2 both store true.
    settings.dhcp = set.dhcpEnabled != 0;
    return actionReply(camera, request.command);
}

// Answers wrong credentials with error code 0 and a word 0, so the finder
// can tell "refused" from "failed".
HandlerResult verifyCredentials(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    // The two start as the refused answer, code 0 and word 0, so that case has nothing to set.
    // Accepted gives code 0 and word 1, locked gives LANDAP_ERR_NO_RETRY and word 0.
    uint16_t errorCode = 0;
    uint32_t accepted = 0;
    switch (camera.checkCredentials(request)) {
    case CredentialCheck::accepted:
        accepted = 1;
        break;
    case CredentialCheck::refused:
        break;
    case CredentialCheck::locked:
        errorCode = LANDAP_ERR_NO_RETRY;
        break;
    }
    // The reply size counts the header, which is not part of a body, so it is taken off. Bytes
    // after the first four stay zero.
    std::vector<uint8_t> body(LANDAP_VERIFY_REPLY_SIZE - LANDAP_HEADER_SIZE, 0);
    le::store32(body.data(), accepted);
    return HandlerResult{errorCode, std::move(body), {}};
}

HandlerResult changeCredentials(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    // Read before changeSettings is called, so a request whose new credentials cannot be read
    // leaves the old user and password in place.
    std::optional<Credentials> fresh = credentialsIn(request, kDataOffset);
    if (!fresh) return HandlerResult{camera.answers().authErrorCode, std::vector<uint8_t>(kActionBodySize), {}};
    CameraSettings& settings = camera.changeSettings();
    settings.user = std::move(fresh->user);
    settings.password = std::move(fresh->password);
    return actionReply(camera, request.command);
}

HandlerResult factoryReset(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    camera.restoreFactorySettings();
    return actionReply(camera, request.command);
}

// Commit and reset change nothing camsim keeps.
HandlerResult acknowledge(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    return actionReply(camera, request.command);
}

}  // namespace

void addSettingsCommands(CommandHandlers& handlers)
{
    handlers.add(LANDAP_CMD_SET_BASIC, authenticated(kActionBodySize, setBasicSettings));
    // Goes in without authenticated(): the handler checks the credentials itself, and its answer
    // to wrong ones differs from the refusal the other commands give.
    handlers.add(LANDAP_CMD_VERIFY_AUTH, verifyCredentials);
    handlers.add(LANDAP_CMD_CHANGE_ADMIN, authenticated(kActionBodySize, changeCredentials));
    handlers.add(LANDAP_CMD_RESET, authenticated(kActionBodySize, acknowledge));
    handlers.add(LANDAP_CMD_FACTORY_RESET, authenticated(kActionBodySize, factoryReset));
    handlers.add(LANDAP_CMD_COMMIT, authenticated(kActionBodySize, acknowledge));
}

}  // namespace camsim
