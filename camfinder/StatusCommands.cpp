// camfinder network-status, tilvo-url, tilvo-state and tilvo-switch.
#include "RecordSources.h"

namespace {

// Adds the commands that show the camera's network status and that read or switch its Tilvo
// service. Each Tilvo command passes its library call to the session as a lambda, together with an
// Operation that names TilvoService as the responder, so failures are explained as that service's.
// The session throws on failure, so a report is printed only once the requests have succeeded. The
// network status needs no class here, as AddShowCommand builds it from a source and a field list.
class TilvoUrlCommand : public CameraCommand {
public:
    TilvoUrlCommand()
        : CameraCommand("tilvo-url", "Shows the URL of the camera's Tilvo service.")
    {
    }

protected:
    void RunOn(Session& session, const Camera& camera) override
    {
        // The camera's URL has at most 63 characters; the library says how
        // much room it needs if that ever changes.
        std::vector<char> url(64);
        // Runs once when the URL fits. If the buffer is too small, it is resized to the size the
        // library wrote back and the request is made again.
        for (;;) {
            short size = static_cast<short>(url.size());
            // Kept outside the lambda because Run returns nothing, and the loop must tell a
            // finished request from one that needs more room.
            int code = QVF_OK;
            session.Run(camera, {"reading the Tilvo URL", true, Responder::TilvoService},
                        [&](QVFFinderHandle finder) {
                            code = QVFQueryTilvoURL(finder, camera.index, url.data(), &size);
                            // A buffer that is too small is passed to Run as success, since Run
                            // would otherwise throw and end the command before the retry. `code`
                            // keeps the real result.
                            return code == QVF_ERR_TOO_SMALL ? QVF_OK : code;
                        });
            if (code == QVF_OK)
                break;
            url.assign(static_cast<size_t>(size), '\0');
        }
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        // strnlen stops at the end of the buffer, so a URL that fills it without a terminating
        // null is still read within bounds.
        report.Add("url", "Tilvo URL", std::string(url.data(), strnlen(url.data(), url.size())));
        Print(session, report);
    }
};

class TilvoStateCommand : public CameraCommand {
public:
    TilvoStateCommand()
        : CameraCommand("tilvo-state",
                        "Shows whether the camera's Tilvo service is on, and its process state.")
    {
    }

protected:
    // Both queries go without credentials.
    bool CarriesCredentials() const override { return false; }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The `false` makes the session skip its credential check before these queries, in line
        // with CarriesCredentials above.
        const Operation enabledQuery{"reading whether Tilvo is on", false, Responder::TilvoService};
        const Operation stateQuery{"reading the Tilvo process state", false,
                                   Responder::TilvoService};
        int enabled = 0;
        int state[3] = {};
        session.Run(camera, enabledQuery, [&](QVFFinderHandle finder) {
            return QVFGetTilvoEnabled(finder, camera.index, &enabled);
        });
        // Runs only if the first query succeeded, as Run throws otherwise. The report therefore
        // never shows the starting zeros in place of an answer that failed.
        session.Run(camera, stateQuery, [&](QVFFinderHandle finder) {
            return QVFTilvoQueryProcState(finder, camera.index, &state[0], &state[1], &state[2]);
        });
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        // Any value other than 0 counts as enabled. The number itself follows in its own field, so
        // nothing the camera said is lost.
        report.Add("enabled", "Enabled", enabled != 0);
        report.Add("enableFlag", "Enable flag", enabled);
        report.Add("procState0", "Process state 0", state[0]);
        report.Add("procState1", "Process state 1", state[1]);
        report.Add("procState2", "Process state 2", state[2]);
        Print(session, report);
    }
};

class TilvoSwitchCommand : public ActionCommand {
public:
    TilvoSwitchCommand()
        : ActionCommand("tilvo-switch", "Switches the camera's Tilvo service on or off.")
    {
    }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        command.add_option("STATE", state_, "on or off")
            ->required()
            ->check(CLI::IsMember({"on", "off"}, CLI::ignore_case));
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        const bool on = state_ == "on";
        _QVFFinderResult result = session.RunAction(
            camera,
            {on ? "switching Tilvo on" : "switching Tilvo off", true, Responder::TilvoService},
            NoWait(), [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                // The final 1 tells the library not to wait. RunAction does the waiting itself,
                // with a progress bar and a note for Ctrl-C, unless NoWait() is set; a 0 here
                // would make the user wait twice.
                return QVFEnableTilvo(finder, camera.index, on ? 1 : 0, out, 1);
            });
        Print(session, DoneReport(camera, on ? "Tilvo switched on" : "Tilvo switched off", result));
    }

private:
    std::string state_;
};

}  // namespace

void AddStatusCommands(CommandList& list)
{
    AddShowCommand<_QVFCamNetworkStatus>(
        list, {"network-status", "Shows the camera's network status.",
               NetworkStatusSource(),
               NetworkStatusFields()});
    list.push_back(std::make_unique<TilvoUrlCommand>());
    list.push_back(std::make_unique<TilvoStateCommand>());
    list.push_back(std::make_unique<TilvoSwitchCommand>());
}
