// Wireless settings, the site survey and the association status. camsim
// stores the wireless records as they come; it gives no value a meaning.
#include "BuiltInCommands.h"

namespace camsim {

namespace {

// Joins two sources in one reply: the settings half follows what setWireless stored last, the
// capability half is a configured answer that no command here changes.
HandlerResult getWireless(LiveCamera& camera, const Request&, const ReplyContext&)
{
    _LANDAP_Get_Wireless_Pack pack;
    // Dereferenced without a test, so the pointer must hold a record at all times. setWireless
    // keeps to this by storing a newly made one.
    pack.settings = *camera.settings().wireless;
    pack.capability = camera.answers().wirelessCapability;
    return HandlerResult{0, bodyOf(pack), {}};
}

HandlerResult setWireless(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    // Puts a new const record in place and does not write into the old one, so a holder of the
    // earlier pointer still sees unchanged data.
    camera.changeSettings().wireless = std::make_shared<const _LANDAPWirelessSettings>(
        requestRecord<_LANDAPWirelessSettings>(request, kDataOffset));
    return actionReply(camera, request.command);
}

HandlerResult getSimpleWireless(LiveCamera& camera, const Request&, const ReplyContext&)
{
    return HandlerResult{0, bodyOf(*camera.settings().simpleWireless), {}};
}

HandlerResult setSimpleWireless(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    // Kept apart from the full wireless record: setting one does not update the other.
    camera.changeSettings().simpleWireless = std::make_shared<const _LANDAPSimpleWireless>(
        requestRecord<_LANDAPSimpleWireless>(request, kDataOffset));
    return actionReply(camera, request.command);
}

// One datagram per 20 stations. Each body ends with the number of its
// stations and the continuation marker, 0xFFFF while more datagrams follow.
HandlerResult surveyResult(LiveCamera& camera, const Request&, const ReplyContext&)
{
    const std::vector<_LANDAPWirelessStation>& stations = camera.answers().stations;
    HandlerResult result;
    size_t first = 0;
    // Runs at least once, so an empty station list still gives one body: no stations, count 0 and
    // marker 0.
    do {
        // With 45 stations the rounds take 20, 20 and 5.
        const size_t count = std::min<size_t>(LANDAP_SURVEY_MAX_STATIONS, stations.size() - first);
        const size_t stationBytes = count * sizeof(_LANDAPWirelessStation);
        std::vector<uint8_t> body(stationBytes + LANDAP_SURVEY_TRAILER_SIZE, 0);
        // With no stations there is no element to take the address of.
        if (count != 0) std::memcpy(body.data(), &stations[first], stationBytes);
        first += count;
        le::store16(&body[stationBytes], static_cast<uint16_t>(count));
        // Relies on `first` having been advanced already. With exactly 40 stations the second body
        // sees 40 < 40 fail and gets marker 0, so no empty third body follows.
        le::store16(&body[body.size() - LANDAP_SURVEY_MARKER_SIZE],
                    first < stations.size() ? LANDAP_SURVEY_MORE_FOLLOWS : 0);
        // A finished body has at least its trailer, so an empty result.body can only mean this is
        // the first round.
        if (result.body.empty())
            result.body = std::move(body);
        else
            result.moreBodies.push_back(std::move(body));
    } while (first < stations.size());
    return result;
}

HandlerResult associatedStatus(LiveCamera& camera, const Request&, const ReplyContext&)
{
    return HandlerResult{0, bodyOf(camera.answers().associatedStatus), {}};
}

// The survey's stations are configured, so starting one only acknowledges.
HandlerResult startSurvey(LiveCamera& camera, const Request& request, const ReplyContext&)
{
    return actionReply(camera, request.command);
}

}  // namespace

void addWirelessCommands(CommandHandlers& handlers)
{
    handlers.add(LANDAP_CMD_GET_WIRELESS, authenticated(sizeof(_LANDAP_Get_Wireless_Pack), getWireless));
    handlers.add(LANDAP_CMD_SET_WIRELESS, authenticated(kActionBodySize, setWireless));
    handlers.add(LANDAP_CMD_GET_SIMPLE_WIRELESS,
                 authenticated(sizeof(_LANDAPSimpleWireless), getSimpleWireless));
    handlers.add(LANDAP_CMD_SET_SIMPLE_WIRELESS, authenticated(kActionBodySize, setSimpleWireless));
    handlers.add(LANDAP_CMD_INIT_SITE_SURVEY, authenticated(kActionBodySize, startSurvey));
    // A refusal is one datagram without stations.
    handlers.add(LANDAP_CMD_SITE_SURVEY, authenticated(LANDAP_SURVEY_TRAILER_SIZE, surveyResult));
    handlers.add(LANDAP_CMD_ASSOCIATED_STATUS,
                 authenticated(sizeof(_tLANDAP_Wireless_AssociatedStatus), associatedStatus));
}

}  // namespace camsim
