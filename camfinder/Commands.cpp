// What the commands share: the output options, and a camera command's
// argument, its run on one camera or a batch of them, and its report.
#include "Commands.h"

#include "ExitStatus.h"
#include "Validation.h"

// Turns a parsed command line into work on one camera or on many. Run sends a single named camera
// through Session::Resolve to RunOn; several cameras, a dry run or WantsBatch go to RunBatch,
// which plans the jobs and hands them to RunChanges. On both ways the credentials are read and
// Prepare is called before the session is asked for cameras, so a failure there comes first.
// Define has to offer the same choice that Run makes, as both depend on Batches().
void OutputOptions::Define(CLI::App& command, bool withCsv)
{
    CLI::Option* asJson = command.add_flag("--json", json, "print one JSON document");
    if (!withCsv)
        return;
    CLI::Option* asCsv = command.add_flag("--csv", csv, "print CSV")->excludes(asJson);
    command.add_flag("--crlf", crlf, "end CSV lines with CR LF, as RFC 4180 does, not LF")
        ->needs(asCsv);
}

void OutputOptions::Print(const Session& session, const Report& report) const
{
    session.Print(report, Format(), crlf);
}

OutputFormat OutputOptions::Format() const
{
    // --csv excludes --json, so the order of the tests decides nothing after a parse.
    return json ? OutputFormat::Json : csv ? OutputFormat::Csv : OutputFormat::Text;
}

void CameraCommand::Define(CLI::App& command)
{
    if (Batches()) {
        selection_.Define(command);
        batch_.Define(command);
    } else {
        command
            .add_option("CAMERA", cameraText_,
                        "hardware address (like 00:00:5e:00:53:01) or index in the search")
            ->required()
            ->check(CameraArgument());
    }
    if (CarriesCredentials())
        credentials_.Define(command);
    else
        credentials_.DefineUnused(command);
    output_.Define(command, Lists());
    DefineOptions(command);
}

void CameraCommand::Run(Session& session)
{
    if (Batches()) {
        selection_.Check(Name());
        if (selection_.Many() || batch_.dryRun || WantsBatch())
            return RunBatch(session);
        // Exactly one name is left here: Check refused an empty selection, and Many was false,
        // which rules out a second name, --all and --model.
        cameraText_ = selection_.named.front();
    }
    const CameraSelector selector = ParseCameraSelector(cameraText_);
    const Credentials credentials = CarriesCredentials() ? credentials_.Read() : Credentials{};
    Prepare();
    const Camera camera = session.Resolve(selector, credentials);
    RunOn(session, camera);
}

std::vector<BatchJob> CameraCommand::PlanBatch(const std::vector<Camera>& cameras)
{
    std::vector<BatchJob> jobs;
    for (const Camera& camera : cameras)
        jobs.push_back(PlanJob(camera));
    return jobs;
}

void CameraCommand::RunBatch(Session& session)
{
    // A dry run sends nothing, so it asks for no password.
    const Credentials credentials =
        CarriesCredentials() && !batch_.dryRun ? credentials_.Read() : Credentials{};
    if (!batch_.dryRun)
        Prepare();
    // How many cameras will answer is not known yet, so the workers are counted for
    // kDefaultWorkers, 8. They are made before the search because each handle has to run its own.
    BatchWorkers workers(batch_.Workers(BatchOptions::kDefaultWorkers));
    workers.Search(session);
    const std::vector<BatchJob> jobs =
        PlanBatch(selection_.Apply(session, session.Discovered()));
    RunChanges(session, workers, Format(), jobs, Kind(), credentials, batch_.dryRun);
}

Report CameraCommand::DoneReport(const Camera& camera, const std::string& sentence,
                                 const _QVFFinderResult& result) const
{
    Report report;
    report.SetSentence(camera.Label() + ": " + sentence + ".");
    report.Add("hardwareAddress", "Hardware address", camera.mac);
    report.Add("action", "Action", Name());
    report.Add("done", "Done", true);
    // The unary plus passes the value of the library's field, at least as wide as int, and not a
    // reference to it.
    report.Add("resultValue", "Result value", +result.resultValue);
    report.Add("waitTime", "Wait (ms)", +result.waitTime);
    return report;
}

void ActionCommand::DefineOptions(CLI::App& command)
{
    command.add_flag("--no-wait", noWait_,
                     "return at once instead of waiting the time the camera asks for");
    // Offered only where a batch commits; for other commands the flag is unknown and a usage
    // error.
    if (CommitsInBatch())
        command.add_flag("--no-commit", noCommit_,
                         "with several cameras: leave the changes uncommitted");
    DefineActionOptions(command);
}
