// Advanced network settings with the DDNS providers, date and time, and the
// network status.
#include "BuiltInCommands.h"

namespace camsim {

namespace {

// Answers the commands for advanced network settings, date and time, and network status. The read
// handlers fill a fixed-size record and return it as the reply body. The write handlers take a
// record at kDataOffset in the request, store it through changeSettings and reply with
// actionReply. addNetworkCommands registers them, each wrapped by authenticated.
constexpr uint8_t kTextPairBit = 0x08;  // fieldMask bit 3: the write carries advText1 and advText2
constexpr unsigned kSwitchCount = 3;    // fieldMask bits 0 to 2 each select their switch bit

HandlerResult getAdvNetwork(LiveCamera& camera, const Request&, const ReplyContext&)
{
    const FixedAnswers& answers = camera.answers();
    _LANDAP_Get_AdvNetwork_Pack pack;
    // Clears the whole record, so bytes that are not filled below go out as zero and not as
    // leftover stack memory.
    std::memset(&pack, 0, sizeof pack);
    // The settings must hold a record here, as the pointer is followed without a check.
    pack.settings = *camera.settings().advNetwork;
    pack.settings.textPairSet = 0;  // means something in writes only
    // A configured length wins even if it differs from the number of providers, so a reply can
    // announce a count that its list does not have.
    pack.providerListLength =
        answers.providerListLength.value_or(static_cast<uint8_t>(answers.ddnsProviders.size()));
    putText(pack.providerList, answers.ddnsProviders);
    return HandlerResult{0, bodyOf(pack), {}};
}

// The mask decides which switches and whether the text pair are taken; the
// rest is always taken.
HandlerResult setAdvNetwork(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    const auto wanted = requestRecord<_LANDAPAdvNetworkSettings>(request, kDataOffset);
    // Starts from a copy of the current record, so that whatever the mask leaves out keeps its
    // value.
    _LANDAPAdvNetworkSettings next = *camera.settings().advNetwork;
    const uint8_t mask = wanted.fieldMask;
    for (unsigned bit = 0; bit < kSwitchCount; ++bit) {
        const uint8_t selected = static_cast<uint8_t>(1u << bit);
        // Clears the selected bit, then takes it from the request. With switches 101, mask 001 and
        // wanted 010 the result is 100: bit 0 is taken as 0, and the wanted bit 1 is ignored
        // because the mask does not select it.
        if (mask & selected)
            next.switches = static_cast<uint8_t>((next.switches & ~selected) | (wanted.switches & selected));
    }
    if (mask & kTextPairBit) {
        std::memcpy(next.advText1, wanted.advText1, sizeof next.advText1);
        std::memcpy(next.advText2, wanted.advText2, sizeof next.advText2);
    }
    next.fieldMask = mask;
    next.advByte = wanted.advByte;
    std::memcpy(next.advText3, wanted.advText3, sizeof next.advText3);
    std::memcpy(next.advText4, wanted.advText4, sizeof next.advText4);
    std::memcpy(next.advText5, wanted.advText5, sizeof next.advText5);
    // Puts a new record in place instead of editing the old one, which the factory settings may
    // still share after the state was copied from them.
    camera.changeSettings().advNetwork = std::make_shared<const _LANDAPAdvNetworkSettings>(next);
    return actionReply(camera, request.command);
}

HandlerResult getDatetime(LiveCamera& camera, const Request&, const ReplyContext& context)
{
    const CameraSettings& settings = camera.settings();
    _LANDAPDatetime record;
    std::memset(&record, 0, sizeof record);
    // This is the clock as it stands now, which may have run on since it was set; the other fields
    // are returned as stored.
    putText(record.clockText, camera.clockText(context.localClock, context.now));
    record.clockWord.set(settings.clockWord);
    record.clockByte = settings.clockByte;
    record.clockByte2 = settings.clockByte2;
    putText(record.clockText2, settings.clockText2);
    return HandlerResult{0, bodyOf(record), {}};
}

HandlerResult setDatetime(LiveCamera& camera, const Request& request, const ReplyContext& context)
{
    const auto record = requestRecord<_LANDAPDatetime>(request, kDataOffset);
    CameraSettings& settings = camera.changeSettings();
    settings.clock = textOf(record.clockText);
    // Must be stored together with the text: clockText measures the time passed from here.
    settings.clockSetAt = context.now;
    settings.clockWord = record.clockWord.get();
    settings.clockByte = record.clockByte;
    settings.clockByte2 = record.clockByte2;
    settings.clockText2 = textOf(record.clockText2);
    return actionReply(camera, request.command);
}

HandlerResult networkStatus(LiveCamera& camera, const Request&, const ReplyContext&)
{
    // Comes from the fixed answers, so the write commands above do not alter it.
    return HandlerResult{0, bodyOf(camera.answers().networkStatus), {}};
}

}  // namespace

void addNetworkCommands(CommandHandlers& handlers)
{
    // The reads pass the size of the record their handler returns; the writes pass kActionBodySize
    // and not the size of the record they take in.
    handlers.add(LANDAP_CMD_GET_ADV_NETWORK,
                 authenticated(sizeof(_LANDAP_Get_AdvNetwork_Pack), getAdvNetwork));
    handlers.add(LANDAP_CMD_SET_ADV_NETWORK, authenticated(kActionBodySize, setAdvNetwork));
    handlers.add(LANDAP_CMD_GET_DATETIME, authenticated(sizeof(_LANDAPDatetime), getDatetime));
    handlers.add(LANDAP_CMD_SET_DATETIME, authenticated(kActionBodySize, setDatetime));
    handlers.add(LANDAP_CMD_NETWORK_STATUS, authenticated(sizeof(_LANDAPNetworkStatus), networkStatus));
}

}  // namespace camsim
