// camfinder site-survey and association: the wireless networks around the
// camera and the one it is joined to.
#include "RecordCommands.h"

namespace {

// Lets a camera look for wireless networks and shows what it found, or shows the state of its own
// connection. The survey command starts a new survey unless --no-start is given, then reads the
// stations into a buffer that grows until they fit, and prints them as a table. The association
// command needs no class: AddSurveyCommands builds it from a getter and a field list.
class SiteSurveyCommand : public ActionCommand {
public:
    SiteSurveyCommand()
        : ActionCommand("site-survey",
                        "Has the camera survey the wireless networks around it and lists them.")
    {
    }

protected:
    bool Lists() const override { return true; }

    void DefineActionOptions(CLI::App& command) override
    {
        command.add_flag("--no-start", noStart_,
                         "list the stations of the camera's last survey without starting one");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The start has to come before the read, or the list would be that of an earlier survey.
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
                // A short buffer is passed to the session as success, so that it is not handled as
                // a failed call; the outer code keeps the real result for the checks below.
                return code == QVF_ERR_TOO_SMALL ? QVF_OK : code;
            });
            if (code == QVF_OK) {
                stations.resize(static_cast<size_t>(count));
                break;
            }
            // count now holds the number found. With 75 stations the second call gets 75 zeroed
            // records; should the list have grown again by then, the loop makes another turn.
            stations.assign(static_cast<size_t>(count), _QVFWirelessSiteSurInfo{});
        }

        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        ReportTable(report, "stations", StationFields(), stations);
        Print(session, report);
    }

private:
    bool noStart_ = false;
};

}  // namespace

void AddSurveyCommands(CommandList& list)
{
    list.push_back(std::make_unique<SiteSurveyCommand>());
    AddShowCommand<_QVFWirelessAssociatedStatus>(
        list, {"association", "Shows the camera's wireless association status.",
               {{"reading the association status"},
                Getter<_QVFWirelessAssociatedStatus>(QVFGetWirelessAssociatedStatus)},
               AssociationFields()});
}
