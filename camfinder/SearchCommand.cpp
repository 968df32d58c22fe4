// camfinder search: the discovery and a refresh of every camera found.
#include <strings.h>

#include <cstdio>

#include "Commands.h"
#include "FixedText.h"
#include "ExitStatus.h"
#include "Progress.h"

namespace {

class SearchCommand : public Command {
public:
    SearchCommand() : Command("search", "Finds the cameras on this host's networks (3 s) and lists them.") { }

    void Define(CLI::App& command) override
    {
        command.add_option("--model,-m", model_, "list only cameras of this model (any case)");
        output_.Define(command, true);
    }

    void Run(Session& session) override
    {
        const int count = session.Search();
        Report report;
        report.SetTable("cameras", {{"index", "Index"},
                                    {"name", "Name"},
                                    {"model", "Model"},
                                    {"hardwareAddress", "Hardware address"},
                                    {"address", "Address"},
                                    {"mask", "Mask"},
                                    {"gateway", "Gateway"},
                                    {"webPort", "Web port"},
                                    {"dhcp", "DHCP"}});
        std::vector<std::string> unrefreshed;
        int listed = 0;
        {
            Progress progress("Found " + std::to_string(count) + " camera(s)");
            for (int index = 0; index < count; ++index) {
                _QVFCamInfo info{};
                uint32_t size = sizeof info;
                if (QVFGetCameraInfoL(session.Handle(), index, &info.header, &size) != QVF_OK)
                    continue;
                if (!model_.empty() &&
                    strcasecmp(FieldText(info.modelName).c_str(), model_.c_str()) != 0)
                    continue;
                progress.SetLabel("Found " + std::to_string(count) + " camera(s), refreshing " +
                                  std::to_string(index + 1) + " of " + std::to_string(count));
                // The address commands find a camera by, which is the one its
                // answers come from.
                MAC_ADDR mac = info.macAddress;
                QVFGetCameraMAC(session.Handle(), index, &mac);
                _QVFCamInfo fresh{};
                size = sizeof fresh;
                if (QVFGetCameraInfo(session.Handle(), index, &fresh.header, &size) == QVF_OK)
                    info = fresh;
                else
                    unrefreshed.push_back(FormatHardwareAddress(mac.addr));
                report.AddRow({index, FieldText(info.cameraName), FieldText(info.modelName),
                               FormatHardwareAddress(mac.addr), FieldText(info.ipAddress),
                               FieldText(info.subnetMask), FieldText(info.gateway), info.webPort,
                               info.dhcpEnabled != 0});
                ++listed;
            }
        }
        for (const std::string& mac : unrefreshed)
            std::fprintf(stderr,
                         "camfinder: camera %s answered the search but not the request for its "
                         "details; its row shows what it said in the search.\n",
                         mac.c_str());
        if (listed == 0)
            throw Failure(ExitStatus::NotFound, std::to_string(count) +
                                                    " camera(s) answered, none of the model '" +
                                                    model_ + "'.");
        session.Print(report, output_.Format());
    }

private:
    std::string model_;
    OutputOptions output_;
};

}  // namespace

void AddSearchCommands(CommandList& list)
{
    list.push_back(std::make_unique<SearchCommand>());
}
