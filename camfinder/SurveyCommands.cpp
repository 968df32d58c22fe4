// camfinder site-survey and association: the wireless networks around the
// camera and the one it is joined to.
#include "Commands.h"
#include "FixedText.h"

namespace {

class SiteSurveyCommand : public ActionCommand {
public:
    std::string Name() const override { return "site-survey"; }
    std::string Summary() const override
    {
        return "Has the camera survey the wireless networks around it and lists them.";
    }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        command.add_flag("--no-start", noStart_,
                         "list the stations of the camera's last survey without starting one");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        if (!noStart_)
            session.RunAction(camera, {"starting a site survey"}, NoWait(),
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFInitWirelessSiteSurvey(finder, camera.index, out, 1);
                              });
        // Room for three full reply datagrams at first; the library says how
        // many more it found if they do not fit.
        std::vector<_QVFWirelessSiteSurInfo> stations(60);
        for (;;) {
            int count = static_cast<int>(stations.size());
            int code = QVF_OK;
            session.Run(camera, {"reading the site survey"}, [&](QVFFinderHandle finder) {
                code = QVFGetWirelessSiteSurInfo(finder, camera.index, stations.data(), &count);
                return code == QVF_ERR_TOO_SMALL ? QVF_OK : code;
            });
            if (code == QVF_OK) {
                stations.resize(static_cast<size_t>(count));
                break;
            }
            stations.assign(static_cast<size_t>(count), _QVFWirelessSiteSurInfo{});
        }

        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.SetTable("stations", {{"ssid", "SSID"},
                                     {"stationValue", "Value"},
                                     {"stationOption0", "Option 0"},
                                     {"stationOption1", "Option 1"},
                                     {"stationOption2", "Option 2"},
                                     {"stationOption3", "Option 3"}});
        for (const _QVFWirelessSiteSurInfo& station : stations)
            report.AddRow({FieldText(station.ssid), station.stationValue, station.stationOption0,
                           station.stationOption1, station.stationOption2, station.stationOption3});
        session.Print(report, Format());
    }

private:
    bool noStart_ = false;
};

class AssociationCommand : public CameraCommand {
public:
    std::string Name() const override { return "association"; }
    std::string Summary() const override
    {
        return "Shows the camera's wireless association status.";
    }

protected:
    void RunOn(Session& session, const Camera& camera) override
    {
        _QVFWirelessAssociatedStatus status{};
        uint32_t size = sizeof status;
        session.Run(camera, {"reading the association status"}, [&](QVFFinderHandle finder) {
            return QVFGetWirelessAssociatedStatus(finder, camera.index, &status, &size);
        });
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("ssid", "SSID", FieldText(status.ssid));
        report.Add("assocWord0", "Word 0", +status.assocWord0);
        report.Add("assocWord1", "Word 1", +status.assocWord1);
        session.Print(report, Format());
    }
};

}  // namespace

void AddSurveyCommands(CommandList& list)
{
    list.push_back(std::make_unique<SiteSurveyCommand>());
    list.push_back(std::make_unique<AssociationCommand>());
}
