// camfinder commands: the LANDAP commands the camera says it supports.
#include <cstdio>
#include <map>

#include "Commands.h"
#include "LANDAPCommands.h"

namespace {

// The camfinder commands that send each code; the codes are the library's.
const std::map<uint16_t, const char*> kUsedBy = {
    {LANDAP_CMD_GET_ADV_NETWORK, "adv-network, ddns-providers"},
    {LANDAP_CMD_SET_ADV_NETWORK, "set-adv-network"},
    {LANDAP_CMD_GET_WIRELESS, "wireless, wireless-capability"},
    {LANDAP_CMD_SET_WIRELESS, "set-wireless"},
    {LANDAP_CMD_RESET, "reset"},
    {LANDAP_CMD_FACTORY_RESET, "factory-reset"},
    {LANDAP_CMD_GET_DATETIME, "datetime"},
    {LANDAP_CMD_SET_DATETIME, "set-datetime"},
    {LANDAP_CMD_SITE_SURVEY, "site-survey"},
    {LANDAP_CMD_GET_SIMPLE_WIRELESS, "simple-wireless"},
    {LANDAP_CMD_SET_SIMPLE_WIRELESS, "set-simple-wireless"},
    {LANDAP_CMD_INIT_SITE_SURVEY, "site-survey"},
    {LANDAP_CMD_ASSOCIATED_STATUS, "association"},
    {LANDAP_CMD_COMMIT, "commit"},
    {LANDAP_CMD_NETWORK_STATUS, "network-status"},
};

// Reads the list of command codes a camera reports and prints each one in decimal, in hex and with
// the camfinder commands that send it. RunOn fills a buffer through the session, then looks each
// code up with CommandsSending, which searches the kUsedBy map above. AddSupportedCommands puts
// the command in the caller's list.
class SupportedCommandsCommand : public CameraCommand {
public:
    SupportedCommandsCommand()
        : CameraCommand("commands", "Lists the LANDAP commands the camera supports.")
    {
    }

protected:
    bool Lists() const override { return true; }

    void RunOn(Session& session, const Camera& camera) override
    {
        // Cameras list at most 128 codes.
        std::vector<unsigned short> codes(128);
        // The call gets count as the room in codes, and afterwards count is read as the number
        // filled in. The loop therefore goes by count, since codes.size() stays 128.
        int count = static_cast<int>(codes.size());
        session.Run(camera, {"reading the supported commands"}, [&](QVFFinderHandle finder) {
            return QVFGetLANDAPOptionCmd(finder, camera.index, codes.data(), &count);
        });
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.SetTable("commands", {{"code", "Code"}, {"hex", "Hex"}, {"usedBy", "Used by"}});
        for (int i = 0; i < count; ++i) {
            // "0x", at most four digits of a 16-bit code and the NUL take 7 bytes. Code 5 prints
            // as 0x05 and code 258 as 0x102.
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", codes[i]);
            report.AddRow({codes[i], hex, CommandsSending(codes[i])});
        }
        Print(session, report);
    }
};

}  // namespace

// A code missing from the map gives an empty text and not null, so the caller can put the result
// straight into a table cell.
const char* CommandsSending(uint16_t code)
{
    auto used = kUsedBy.find(code);
    return used == kUsedBy.end() ? "" : used->second;
}

void AddSupportedCommands(CommandList& list)
{
    list.push_back(std::make_unique<SupportedCommandsCommand>());
}
