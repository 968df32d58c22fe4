// The Tilvo service, which the cameras answer on port 62977 only. The
// enabled and process-state queries carry no credentials.
#include "BuiltInCommands.h"

namespace camsim {

namespace {

HandlerResult tilvoUrl(LiveCamera& camera, const Request&, const ReplyContext&)
{
    _TILVOURL url;
    putText(url.url, camera.answers().tilvoUrl);
    return HandlerResult{0, bodyOf(url), {}};
}

HandlerResult tilvoEnabled(LiveCamera& camera, const Request&, const ReplyContext&)
{
    _TILVOEnable enable;
    // Clears the whole record first, since it is sent byte for byte and only the flag is set
    // below.
    std::memset(&enable, 0, sizeof enable);
    enable.enableFlag = camera.settings().tilvoEnabled;
    return HandlerResult{0, bodyOf(enable), {}};
}

HandlerResult enableTilvo(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    // Changes the same setting that tilvoEnabled reports, so a later query shows the new flag.
    camera.changeSettings().tilvoEnabled = requestRecord<_TILVOEnable>(request, kDataOffset).enableFlag;
    return actionReply(camera, request.command);
}

HandlerResult tilvoProcState(LiveCamera& camera, const Request&, const ReplyContext&)
{
    // Read from the camera's configured answers and not from its settings, so enableTilvo does not
    // set it.
    return HandlerResult{0, bodyOf(camera.answers().tilvoProcState), {}};
}

}  // namespace

void addTilvoCommands(CommandHandlers& handlers)
{
    // The size given to authenticated() is that of the full URL record, the same record an
    // accepted request gets back.
    handlers.add(LANDAP_CMD_TILVO_URL, authenticated(sizeof(_TILVOURL), tilvoUrl), LANDAP_SERVICE_PORT);
    handlers.add(LANDAP_CMD_TILVO_ENABLED, tilvoEnabled, LANDAP_SERVICE_PORT);
    handlers.add(LANDAP_CMD_TILVO_ENABLE, authenticated(kActionBodySize, enableTilvo), LANDAP_SERVICE_PORT);
    handlers.add(LANDAP_CMD_TILVO_PROC_STATE, tilvoProcState, LANDAP_SERVICE_PORT);
}

}  // namespace camsim
