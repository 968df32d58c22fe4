// camfinder commit, reset and factory-reset: requests without data.
#include <iostream>

#include "Commands.h"
#include "ExitStatus.h"

namespace {

using MaintenanceCall = int (*)(QVFFinderHandle, int, _QVFFinderResult*, int);

// Builds one command per row of a table, each of which makes a single finder call that takes no
// data. AddMaintenanceCommands wraps each row in a MaintenanceCommand, whose behaviour follows
// from the row: `confirm` adds a question and the --yes option, and the batch words decide whether
// several cameras may be named. One camera goes through RunOn, several through the jobs that
// PlanJob makes.
struct Maintenance {
    const char* name;
    const char* summary;
    const char* doing;
    const char* done;
    MaintenanceCall call;
    bool confirm;  // undoes the user's work: ask first unless --yes
    // The words of a batch (none: one camera only): done, would do, counted.
    const char* batchDone;
    const char* batchWouldDo;
    const char* batchCount;
};

// The commands keep references to these rows, so the table must live as long as they do, which its
// static storage ensures.
const Maintenance kMaintenance[] = {
    {"commit", "Makes the camera keep the settings it was given (or several cameras).",
     "committing the settings", "settings committed", QVFCommitSettings, false,
     "settings committed", "would commit the settings", "committed"},
    {"reset", "Restarts the camera (or several cameras).", "resetting the camera",
     "camera reset", QVFResetCamera, false, "restarted", "would restart", "reset"},
    {"factory-reset", "Returns the camera to its factory settings (asks first).",
     "returning the camera to its factory settings", "camera returned to its factory settings",
     QVFFactoryResetCamera, true, nullptr, nullptr, nullptr},
};

class MaintenanceCommand : public ActionCommand {
public:
    explicit MaintenanceCommand(const Maintenance& entry)
        : ActionCommand(entry.name, entry.summary), entry_(entry)
    {
    }

protected:
    // The null batchDone of factory-reset limits it to one camera. PlanJob asks no question, so a
    // row that sets `confirm` should have no batch words.
    bool Batches() const override { return entry_.batchDone != nullptr; }

    BatchKind Kind() const override
    {
        BatchKind kind;
        kind.doing = entry_.doing;
        kind.done = entry_.batchDone;
        kind.wouldDo = entry_.batchWouldDo;
        kind.countWord = entry_.batchCount;
        kind.waitForCameras = !NoWait();
        return kind;
    }

    BatchJob PlanJob(const Camera& camera) override
    {
        BatchJob job;
        job.camera = camera;
        const Maintenance& entry = entry_;
        // The job captures the table row rather than `this`, so it does not depend on the command
        // object when it runs.
        job.work = [&entry](WorkerCamera& worker, BatchOutcome& outcome) {
            const _QVFFinderResult result = worker.RunAction(
                {entry.doing}, [&](QVFFinderHandle finder, int index, _QVFFinderResult* out) {
                    return entry.call(finder, index, out, 1);
                });
            // The wait time the camera call returned is taken as milliseconds and handed on with
            // the outcome.
            outcome.wait = std::chrono::milliseconds(result.waitTime);
            // The unary plus promotes a small integer type to int, so that it is stored as a
            // number and not as a character.
            outcome.data["resultValue"] = +result.resultValue;
            outcome.data["waitTime"] = +result.waitTime;
        };
        return job;
    }

    void DefineActionOptions(CLI::App& command) override
    {
        if (entry_.confirm)
            command.add_flag("--yes,-y", yes_, "do not ask for confirmation");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The question is put only when the row wants it and --yes is absent. A refusal throws
        // before RunAction, so the camera has been sent nothing.
        if (entry_.confirm && !yes_ && !Confirmed(camera))
            throw Failure(ExitStatus::Failed,
                          camera.Label() + ": " + entry_.doing + " cancelled; nothing was sent.");
        _QVFFinderResult result = session.RunAction(
            camera, {entry_.doing}, NoWait(), [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                return entry_.call(finder, camera.index, out, 1);
            });
        Print(session, DoneReport(camera, entry_.done, result));
    }

private:
    // Only y, Y, yes and YES agree; an empty line or "Yes" refuses.
    bool Confirmed(const Camera& camera) const
    {
        std::cerr << "Return " << camera.Label()
                  << " to its factory settings? Its settings and credentials will be lost. "
                     "[y/N] "
                  << std::flush;
        std::string answer;
        // At the end of input the answer stays empty, which refuses. The line break finishes the
        // line of the prompt.
        if (!std::getline(std::cin, answer))
            std::cerr << "\n";
        return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
    }

    const Maintenance& entry_;
    bool yes_ = false;
};

}  // namespace

void AddMaintenanceCommands(CommandList& list)
{
    // The row must be bound by reference: the command stores a reference to it, and one to a loop
    // copy would dangle.
    for (const Maintenance& entry : kMaintenance)
        list.push_back(std::make_unique<MaintenanceCommand>(entry));
}
