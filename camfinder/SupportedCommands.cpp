// camfinder commands: the LANDAP commands the camera says it supports.
#include <cstdio>
#include <map>

#include "Commands.h"

namespace {

// The camfinder commands that send each code.
const std::map<unsigned, const char*> kUsedBy = {
    {0xA6, "adv-network, ddns-providers"},
    {0xA7, "set-adv-network"},
    {0xA8, "wireless, wireless-capability"},
    {0xA9, "set-wireless"},
    {0xAA, "reset"},
    {0xAB, "factory-reset"},
    {0xAC, "datetime"},
    {0xAD, "set-datetime"},
    {0xAE, "site-survey"},
    {0xAF, "simple-wireless"},
    {0xB0, "set-simple-wireless"},
    {0xB1, "site-survey"},
    {0xB2, "association"},
    {0xC0, "commit"},
    {0xC9, "network-status"},
};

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
        int count = static_cast<int>(codes.size());
        session.Run(camera, {"reading the supported commands"}, [&](QVFFinderHandle finder) {
            return QVFGetLANDAPOptionCmd(finder, camera.index, codes.data(), &count);
        });
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.SetTable("commands", {{"code", "Code"}, {"hex", "Hex"}, {"usedBy", "Used by"}});
        for (int i = 0; i < count; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", codes[i]);
            auto used = kUsedBy.find(codes[i]);
            report.AddRow({codes[i], hex, used == kUsedBy.end() ? "" : used->second});
        }
        Print(session, report);
    }
};

}  // namespace

void AddSupportedCommands(CommandList& list)
{
    list.push_back(std::make_unique<SupportedCommandsCommand>());
}
