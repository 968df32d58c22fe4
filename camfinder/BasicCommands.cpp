// camfinder info and network: the basic settings as the camera tells them.
#include "RecordCommands.h"

namespace {

class InfoCommand : public CameraCommand {
public:
    InfoCommand() : CameraCommand("info", "Shows everything the camera tells about itself.") { }

protected:
    bool CarriesCredentials() const override { return false; }

    void RunOn(Session& session, const Camera& camera) override
    {
        // Resolve() has just refreshed it.
        Report report;
        ReportFields(report, CameraInfoFields(), camera.info);
        report.Set("hardwareAddress", camera.mac);
        Print(session, report);
    }
};

}  // namespace

void AddBasicCommands(CommandList& list)
{
    list.push_back(std::make_unique<InfoCommand>());
    AddShowCommand<_QVFCamNetwork>(
        list, {"network", "Shows the camera's address settings.",
               {{"reading the network settings", false},
                Getter<_QVFCamNetwork>(QVFGetCameraNetwork)},
               NetworkFields()});
}
