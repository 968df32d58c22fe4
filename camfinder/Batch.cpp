// The batch workers, the per-camera work around them, and the report.
#include "Batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "FixedText.h"
#include "Progress.h"
#include "ResultMessages.h"

namespace {

// A camera that has not answered for this long is named on standard error.
constexpr auto kSlowCamera = std::chrono::seconds(5);
// The library cuts a camera's announced wait to this.
constexpr auto kLongestCameraWait = std::chrono::minutes(5);
// In-flight cameras the progress line names; the others are counted.
constexpr size_t kNamedInFlight = 2;

// Changes just an ASCII 'a' to 'z' in first place, so the result does not depend on the locale;
// empty text, or text starting with a digit or capital, comes back as it was.
std::string Capitalized(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The index is valid for the given finder only, since each worker's handle holds its own search
// results. That is why jobs are matched by hardware address and not by an index. Settle() takes a
// negative result as "this handle has not seen the camera".
int IndexOf(QVFFinderHandle finder, const std::string& macText)
{
    MAC_ADDR mac{};
    if (const auto parsed = ParseHardwareAddress(macText))
        std::memcpy(mac.addr, parsed->data(), 6);
    return QVFFindCameraIdxByMAC(finder, &mac);
}

// For outcomes decided before any work ran: wait, note and data keep their defaults. The message
// must name the camera itself, because LineOf() prints it without adding a label.
BatchOutcome FailedWith(ExitStatus status, const std::string& message)
{
    BatchOutcome outcome;
    outcome.kind = BatchOutcome::Failed;
    outcome.status = status;
    outcome.message = message;
    return outcome;
}

// The limit in the unit of the waits, 300000 ms, so that std::min gets two arguments of one type.
std::chrono::milliseconds Longest()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(kLongestCameraWait);
}

// Reads waitTime as milliseconds and caps it: 2000 stays 2 s, while 600000 becomes 300000, five
// minutes.
std::chrono::milliseconds WaitOf(const _QVFFinderResult& result)
{
    return std::min(std::chrono::milliseconds(result.waitTime), Longest());
}

}  // namespace

// ---- One camera on a worker's handle ----

WorkerCamera::WorkerCamera(QVFFinderHandle finder, int index, const Camera& camera,
                           bool credentialsGiven)
    : finder_(finder), index_(index), camera_(camera), credentialsGiven_(credentialsGiven)
{
}

// Adds what this worker knows about the camera to the bare result code, so that ExplainResult()
// can word and classify the failure. It reads checked_ as it stands at the moment of the call, so
// the same code can be explained differently before and after the credentials were accepted.
Failure WorkerCamera::FailureOf(const Operation& operation, int code, int32_t refusalCode) const
{
    FailureContext context = ContextOf(camera_, operation.doing);
    context.responder = operation.responder;
    context.credentialsGiven = credentialsGiven_;
    // Once its credentials were checked the camera has answered a request.
    context.cameraAnswered = checked_ && !operation.failureIsSilence;
    context.refusalCode = refusalCode;
    return ExplainResult(code, context);
}

// Asks the camera at most once per WorkerCamera. Success is remembered in checked_, a refusal in
// refused_, and later operations reuse either. Operations that carry no credentials pass straight
// through and leave both untouched.
void WorkerCamera::CheckCredentialsOnce(const Operation& operation)
{
    if (!operation.carriesCredentials || checked_)
        return;
    // Repeats the first refusal without another request, so the text still names the operation
    // that met it, not the current one.
    if (refused_)
        throw *refused_;
    const int verdict = QVFFinderVerifyAuth(finder_, index_);
    if (verdict != QVF_OK) {
        // checked_ is still false here, so the failure is explained as coming from a camera that
        // has not answered yet.
        refused_ = FailureOf(operation, verdict);
        throw *refused_;
    }
    checked_ = true;
}

// Returns normally only when the call gave QVF_OK; both a refused check and a failed call leave as
// a Failure, which Settle() catches. The call must use the handle and index it is given, as they
// belong together.
void WorkerCamera::Run(const Operation& operation,
                       const std::function<int(QVFFinderHandle, int)>& call)
{
    CheckCredentialsOnce(operation);
    const int code = call(finder_, index_);
    if (code != QVF_OK)
        throw FailureOf(operation, code);
}

_QVFFinderResult
WorkerCamera::RunAction(const Operation& operation,
                        const std::function<int(QVFFinderHandle, int, _QVFFinderResult*)>& call)
{
    CheckCredentialsOnce(operation);
    // Zeroed first, so that failureCode is 0 and not garbage if the call fails without filling the
    // result in.
    _QVFFinderResult result{};
    const int code = call(finder_, index_, &result);
    if (code != QVF_OK)
        throw FailureOf(operation, code, result.failureCode);
    return result;
}

// Blocks just the calling worker's thread; the other workers go on with their cameras meanwhile.
void WorkerCamera::Wait(const _QVFFinderResult& result)
{
    std::this_thread::sleep_for(WaitOf(result));
}

// ---- The workers ----

BatchWorkers::BatchWorkers(int count)
{
    // A handle that cannot be created is skipped, and the batch runs with fewer workers: with 8
    // wanted and 3 created, three cameras are worked on at once.
    for (int i = 0; i < count; ++i)
        if (QVFFinderHandle finder = QVFCreateFinder())
            handles_.push_back(finder);
    // A count of 0 is legitimate, as a dry run needs no workers; having wanted some and got none
    // is the error.
    if (count > 0 && handles_.empty())
        throw Failure(ExitStatus::Failed, "the finder library could not start (out of memory?)");
}

BatchWorkers::~BatchWorkers()
{
    for (QVFFinderHandle finder : handles_)
        QVFDestroyFinder(finder);
}

// Lets every handle search on its own thread while the session does its search on this one, so the
// workers' searches add little to the waiting time. Must come before Run(), which looks the
// cameras up in what the handles found.
void BatchWorkers::Search(Session& session)
{
    // Filled before a thread starts, because the threads read it without a lock. Run() later hands
    // the same list to Settle() for repeated searches.
    adapters_ = session.Adapters();
    // These messages hold only while nothing has been sent; Run() replaces both actions with its
    // own. They capture nothing, so they stay valid after this method returns.
    interrupt_.SetActions(
        [] {
            std::fputs("camfinder: stopping: nothing will be sent once the search ends. Again "
                       "stops at once.\n",
                       stderr);
        },
        [] { std::fputs("camfinder: stopped; nothing was sent to any camera.\n", stderr); });
    std::vector<std::thread> searches;
    for (QVFFinderHandle finder : handles_)
        searches.emplace_back([this, finder] { SearchAdapters(finder, adapters_); });
    // Destroying a std::thread that is still joinable ends the program, so the threads are joined
    // on the failure path too before the exception goes on.
    try {
        session.Search();
    } catch (...) {
        for (std::thread& thread : searches)
            thread.join();
        throw;
    }
    for (std::thread& thread : searches)
        thread.join();
}

// Takes one job from start to outcome on the calling worker's thread: early verdicts first, then
// finding the camera, handing over credentials, the work and, if the kind asks for it, the commit.
// Expected trouble comes back as a Failed outcome, not as an exception, so one camera's failure
// does not end the batch.
BatchOutcome BatchWorkers::Settle(QVFFinderHandle finder, const BatchJob& job,
                                  const BatchKind& kind, const Credentials& credentials,
                                  const std::vector<std::string>& adapters)
{
    // A refusal wins over "unchanged"; the dry run in RunChanges() tests them in the same order,
    // so both give the same verdict.
    if (!job.refusal.empty())
        return FailedWith(job.refusalStatus, job.refusal);
    if (job.unchanged) {
        BatchOutcome outcome;
        outcome.kind = BatchOutcome::Unchanged;
        return outcome;
    }
    int index = IndexOf(finder, job.camera.mac);
    if (index < 0) {
        // Its answer to this worker's search went missing: ask once more.
        SearchAdapters(finder, adapters);
        index = IndexOf(finder, job.camera.mac);
    }
    if (index < 0)
        return FailedWith(ExitStatus::NoAnswer,
                          job.camera.Label() +
                              ": it answered this run's search but not the worker's own, twice; "
                              "nothing was sent to it. Run the command again for it.");
    if (credentials.given &&
        QVFSetFinderCamAuth(finder, index, credentials.user.c_str(),
                            credentials.password.Text().c_str()) != QVF_OK)
        return FailedWith(ExitStatus::Failed,
                          job.camera.Label() + ": the library did not take the credentials.");

    WorkerCamera camera(finder, index, job.camera, credentials.given);
    BatchOutcome outcome;
    // Tells a failure of the work from a failure of the commit after it: in the second case the
    // camera already has the change, and the message must say so.
    bool worked = false;
    try {
        // The work has to report trouble by throwing a Failure; no other type is caught here, and
        // an exception that leaves a worker thread ends the program.
        job.work(camera, outcome);
        worked = true;
        if (kind.commit) {
            // The camera asked to be left alone first (a restart of its network).
            std::this_thread::sleep_for(std::min(outcome.wait, Longest()));
            const _QVFFinderResult committed = camera.RunAction(
                {"committing the settings"}, [](QVFFinderHandle f, int i, _QVFFinderResult* r) {
                    return QVFCommitSettings(f, i, r, 1);
                });
            // Replaces the wait of the work, which has just been slept through, so that
            // WaitForCameras() counts only what the commit asked for.
            outcome.wait = WaitOf(committed);
            outcome.note = "committed";
            outcome.data["committed"] = true;
        }
        // Set last, so Done means that the commit, where one is wanted, went through as well.
        outcome.kind = BatchOutcome::Done;
    } catch (const Failure& failure) {
        outcome.kind = BatchOutcome::Failed;
        outcome.status = failure.status();
        outcome.message = failure.what();
        if (worked) {
            outcome.message += " The change itself was taken, but the camera drops it at its "
                               "next restart unless it is committed ('camfinder commit').";
            outcome.data["committed"] = false;
        }
    }
    return outcome;
}

// Outcomes are stored by job index, so they keep the order of the jobs however the cameras finish;
// a job that no worker takes keeps its default outcome. The mutex guards the outcomes, the
// in-flight map and the counters, which the workers, the signal actions and the progress loop
// share.
std::vector<BatchOutcome> BatchWorkers::Run(const std::vector<BatchJob>& jobs,
                                            const BatchKind& kind, const Credentials& credentials,
                                            const Hooks& hooks)
{
    std::vector<BatchOutcome> outcomes(jobs.size());
    std::mutex mutex;
    std::condition_variable settledOne;
    // Job index to start time. Being ordered, it makes the progress line name the earliest jobs of
    // the list first.
    std::map<size_t, std::chrono::steady_clock::time_point> inFlight;
    std::set<size_t> named;  // in flight long enough to be named
    // Running counts all workers before the first thread starts; counted up by the threads
    // instead, it could still be 0 when the progress loop first tests it, and the loop would end
    // at once.
    size_t settled = 0, failed = 0, running = handles_.size();
    // Hands each index to exactly one worker without the mutex. It runs past the end of the list,
    // once per worker that finds nothing left.
    std::atomic<size_t> next{0};
    Progress progress(Capitalized(kind.doing));

    // The caller must hold the mutex. With five cameras in flight and a limit of 2 it gives "A, B
    // and 3 more"; SIZE_MAX names them all.
    auto inFlightText = [&](size_t most) {
        std::string text;
        size_t shown = 0;
        for (const auto& [job, since] : inFlight) {
            if (shown == most) {
                text += " and " + std::to_string(inFlight.size() - shown) + " more";
                break;
            }
            text += (shown++ == 0 ? "" : ", ") + jobs[job].camera.Label();
        }
        return Printable(text);
    };
    // Both actions lock the mutex, so they must not be triggered by a thread that holds it. They
    // also refer to locals of this method, which is why they are removed before it returns.
    interrupt_.SetActions(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            progress.Above([&] {
                std::fprintf(stderr,
                             "camfinder: %s: no camera is started from now on; waiting for the "
                             "%zu in flight%s. Again stops at once.\n",
                             interrupt_.Cause().c_str(), inFlight.size(),
                             inFlight.empty() ? "" : (" (" + inFlightText(SIZE_MAX) + ")").c_str());
            });
        },
        [&] {
            // Held until the report is out, so no worker can record an outcome or print a line in
            // the middle of it. Only the copy is marked Interrupted; the real outcomes stay as the
            // workers left them.
            std::lock_guard<std::mutex> lock(mutex);
            std::vector<BatchOutcome> sofar = outcomes;
            for (const auto& [job, since] : inFlight)
                sofar[job].kind = BatchOutcome::Interrupted;
            progress.Above([&] {
                try {
                    if (hooks.stoppedAtOnce)
                        hooks.stoppedAtOnce(sofar);
                } catch (const std::exception&) {
                    // Nothing can take the report: the run ends all the same.
                }
            });
        });

    std::vector<std::thread> workers;
    for (QVFFinderHandle finder : handles_)
        workers.emplace_back([&, finder] {
            // The stop is looked at only between jobs, so a camera already begun is finished and
            // gets its true outcome.
            while (!interrupt_.Stopping()) {
                const size_t job = next++;
                if (job >= jobs.size())
                    break;
                {
                    // Locked for the entry alone. Settle() must run unlocked, or the workers would
                    // take turns and one silent camera would hold up the rest.
                    std::lock_guard<std::mutex> lock(mutex);
                    inFlight[job] = std::chrono::steady_clock::now();
                }
                BatchOutcome outcome = Settle(finder, jobs[job], kind, credentials, adapters_);
                // Outcome, in-flight entry and counters change under one lock, so the others see a
                // job either in flight or settled. The finished hook runs under it too: its lines
                // cannot mix, but it must not call anything that takes this mutex.
                std::lock_guard<std::mutex> lock(mutex);
                outcomes[job] = std::move(outcome);
                inFlight.erase(job);
                ++settled;
                failed += outcomes[job].kind == BatchOutcome::Failed;
                if (hooks.finished)
                    progress.Above([&] { hooks.finished(job, outcomes[job]); });
                settledOne.notify_all();
            }
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            settledOne.notify_all();
        });

    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            // Gives up the mutex while waiting. The timeout keeps the label and the slow-camera
            // check going when no camera finishes.
            settledOne.wait_for(lock, std::chrono::milliseconds(250));
            // For example, with 12 jobs, 3 settled, one of them failed, and 8 in flight: "3 of 12
            // done (1 failed); waiting for A, B and 6 more".
            std::string label = Capitalized(kind.doing) + ": " + std::to_string(settled) + " of " +
                                std::to_string(jobs.size()) + " done";
            if (failed > 0)
                label += " (" + std::to_string(failed) + " failed)";
            if (!inFlight.empty())
                label += "; waiting for " + inFlightText(kNamedInFlight);
            progress.SetLabel(label);
            const auto now = std::chrono::steady_clock::now();
            // The insert succeeds only the first time, so a slow camera is announced once and not
            // on every pass. The lambda copies job by name because C++17 does not let it capture a
            // structured binding directly.
            for (const auto& [job, since] : inFlight)
                if (now - since >= kSlowCamera && named.insert(job).second)
                    progress.Above([&, job = job] {
                        std::fprintf(stderr,
                                     "camfinder: still waiting for %s after %lld s; a camera that "
                                     "stays silent counts as failed after about half a minute.\n",
                                     Printable(jobs[job].camera.Label()).c_str(),
                                     static_cast<long long>(kSlowCamera.count()));
                    });
        }
    }
    // With running at 0 a thread may still be on its way out, releasing the mutex, so the locals
    // must outlive the join.
    for (std::thread& worker : workers)
        worker.join();
    // What a signal does from here on refers to nothing of this run.
    interrupt_.SetActions(nullptr, nullptr);
    return outcomes;
}

// ---- The report of a batch of changes ----

namespace {

// For Done the pointer is into kind, which must outlive its use. The same word serves as the key
// of the count in the JSON document.
const char* OutcomeWord(BatchOutcome::Kind outcome, const BatchKind& kind)
{
    switch (outcome) {
    case BatchOutcome::Done: return kind.countWord.c_str();
    case BatchOutcome::Failed: return "failed";
    case BatchOutcome::Unchanged: return "unchanged";
    case BatchOutcome::Planned: return "planned";
    case BatchOutcome::NotStarted: return "not-started";
    case BatchOutcome::Interrupted: return "interrupted";
    }
    return "failed";
}

// The end is read for Interrupted only, so callers with a settled or planned outcome may pass an
// empty one.
std::string LineOf(const BatchJob& job, const BatchOutcome& outcome, const BatchKind& kind,
                   const BatchEnd& end)
{
    const std::string plan = job.plan.empty() ? "" : " " + job.plan;
    const std::string camera = job.camera.Label() + ": ";
    switch (outcome.kind) {
    case BatchOutcome::Done:
        return camera + kind.done + plan + (outcome.note.empty() ? "" : ", " + outcome.note);
    case BatchOutcome::Planned: return camera + kind.wouldDo + plan;
    case BatchOutcome::Unchanged: return camera + "nothing to change: it already has" + plan;
    case BatchOutcome::Failed: return outcome.message;
    case BatchOutcome::NotStarted:
        return camera + "not started, as the run was stopped; nothing was sent to it";
    case BatchOutcome::Interrupted:
        return camera + "in flight when the run was stopped at once by " + end.cause +
               "; it may or may not have taken it";
    }
    return camera;
}

// Indexed directly by the value of the kind, so each value must be below 6; a new kind needs a
// larger array.
struct Counts {
    size_t of[6] = {};
    size_t operator[](BatchOutcome::Kind kind) const { return of[kind]; }
};

Counts CountsOf(const std::vector<BatchOutcome>& outcomes)
{
    Counts counts;
    for (const BatchOutcome& outcome : outcomes)
        ++counts.of[outcome.kind];
    return counts;
}

// Seven done, one failed and two unchanged give "7", the kind's count word, then ", 1 failed, 2
// unchanged."; a stopped run adds the cause and how many were not started.
std::string Summary(const Counts& counts, const BatchKind& kind, bool dryRun, const BatchEnd& end)
{
    std::string summary =
        dryRun ? std::to_string(counts[BatchOutcome::Planned]) + " " + kind.wouldDo
               : std::to_string(counts[BatchOutcome::Done]) + " " + kind.countWord;
    summary += ", " + std::to_string(counts[BatchOutcome::Failed]) + " failed, " +
               std::to_string(counts[BatchOutcome::Unchanged]) + " unchanged";
    if (dryRun)
        return summary + " (dry run: nothing was sent).";
    if (!end.interrupted)
        return summary + ".";
    summary += ". Stopped ";
    if (end.atOnce)
        summary += "at once by a second " + end.cause + ": " +
                   std::to_string(counts[BatchOutcome::Interrupted]) +
                   " in flight (they may or may not have taken it), ";
    else
        summary += "by " + end.cause + ": ";
    return summary + std::to_string(counts[BatchOutcome::NotStarted]) + " not started.";
}

// Prints what has not been printed yet, and the summary (text), or the
// whole document (JSON); returns the run's status.
ExitStatus PrintReport(const Session& session, OutputFormat format,
                       const std::vector<BatchJob>& jobs,
                       const std::vector<BatchOutcome>& outcomes, const BatchKind& kind,
                       bool dryRun, const BatchEnd& end)
{
    const Counts counts = CountsOf(outcomes);
    // The first in the order of the jobs, not of finishing, so the status does not depend on which
    // camera was quicker.
    std::optional<ExitStatus> firstFailure;
    for (const BatchOutcome& outcome : outcomes)
        if (outcome.kind == BatchOutcome::Failed && !firstFailure)
            firstFailure = outcome.status;
    // An interruption outranks failures: a stopped run reports Interrupted even if cameras failed
    // before.
    const ExitStatus status = end.interrupted ? ExitStatus::Interrupted
                                              : firstFailure.value_or(ExitStatus::Ok);
    Report report;
    if (format == OutputFormat::Text) {
        // Each settled camera's line went out as it finished.
        for (size_t i = 0; i < jobs.size(); ++i)
            if (outcomes[i].kind == BatchOutcome::NotStarted ||
                outcomes[i].kind == BatchOutcome::Interrupted)
                report.AddSentence(LineOf(jobs[i], outcomes[i], kind, end));
        report.AddSentence(Summary(counts, kind, dryRun, end));
        session.Print(report, format);
        return status;
    }
    Json results = Json::array();
    for (size_t i = 0; i < jobs.size(); ++i) {
        const BatchJob& job = jobs[i];
        const BatchOutcome& outcome = outcomes[i];
        Json result = {{"hardwareAddress", job.camera.mac},
                       {"name", job.camera.name},
                       {"address", FieldText(job.camera.info.ipAddress)},
                       {"outcome", OutcomeWord(outcome.kind, kind)},
                       {"changes", job.planValues}};
        if (outcome.kind == BatchOutcome::Failed) {
            result["exitStatus"] = static_cast<int>(outcome.status);
            result["error"] = outcome.message;
        }
        // Merged last, so what the work or the commit recorded, such as "committed", stands beside
        // the fixed fields and replaces one of the same name.
        result.update(outcome.data);
        results.push_back(std::move(result));
    }
    report.AddData("results", std::move(results));
    report.AddData(kind.countWord, counts[BatchOutcome::Done]);
    report.AddData("planned", counts[BatchOutcome::Planned]);
    report.AddData("failed", counts[BatchOutcome::Failed]);
    report.AddData("unchanged", counts[BatchOutcome::Unchanged]);
    report.AddData("notStarted", counts[BatchOutcome::NotStarted]);
    report.AddData("dryRun", dryRun);
    report.AddData("interrupted", end.interrupted);
    if (end.interrupted)
        report.AddData("stoppedBy", end.cause);
    session.Print(report, format);
    return status;
}

// Counts as reached whatever is not NotStarted, failed and in-flight cameras included: 10 cameras
// with 4 not started read "after 6 of 10".
std::string Sentence(const Counts& counts, size_t cameras, const BatchEnd& end)
{
    if (end.interrupted)
        return "stopped by " + end.cause + " after " +
               std::to_string(cameras - counts[BatchOutcome::NotStarted]) + " of " +
               std::to_string(cameras) + " camera(s); the report above says what each got.";
    return std::to_string(counts[BatchOutcome::Failed]) + " of " + std::to_string(cameras) +
           " camera(s) failed.";
}

// The longest wait a camera of the batch asked for, from the end of the
// batch; cut short by a signal.
void WaitForCameras(const std::vector<BatchOutcome>& outcomes, const BatchInterrupt& interrupt)
{
    // The cameras wait side by side, so the waits are not added up: 2 s and 5 s make 5 s. Cameras
    // that failed do not count.
    std::chrono::milliseconds longest{0};
    for (const BatchOutcome& outcome : outcomes)
        if (outcome.kind == BatchOutcome::Done)
            longest = std::max(longest, std::min(outcome.wait, Longest()));
    if (longest.count() == 0)
        return;
    Progress progress("Waiting as the cameras asked", longest);
    const auto until = std::chrono::steady_clock::now() + longest;
    // Sleeps in short steps so that a signal is noticed within about 100 ms.
    while (!interrupt.Stopping() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

// Both paths produce one outcome per job, in job order, so PrintReport() serves a dry run and a
// real one alike. The report is printed before a bad status is thrown as a Failure, so the caller
// gets the status without losing the report.
void RunChanges(Session& session, BatchWorkers& workers, OutputFormat format,
                const std::vector<BatchJob>& jobs, const BatchKind& kind,
                const Credentials& credentials, bool dryRun)
{
    // In JSON nothing may be printed per camera, as the output has to be one whole document.
    const bool lines = format == OutputFormat::Text;
    // A line that cannot be written is found by the summary's write.
    auto printLine = [&](size_t job, const BatchOutcome& outcome) {
        std::fprintf(stdout, "%s\n", Printable(LineOf(jobs[job], outcome, kind, {})).c_str());
        // Shows each line as its camera finishes, even when the output goes to a pipe and would be
        // buffered.
        std::fflush(stdout);
    };
    std::vector<BatchOutcome> outcomes;
    if (dryRun) {
        for (size_t i = 0; i < jobs.size(); ++i) {
            BatchOutcome outcome;
            outcome.kind = !jobs[i].refusal.empty() ? BatchOutcome::Failed
                           : jobs[i].unchanged      ? BatchOutcome::Unchanged
                                                    : BatchOutcome::Planned;
            if (outcome.kind == BatchOutcome::Failed) {
                outcome.status = jobs[i].refusalStatus;
                outcome.message = jobs[i].refusal;
            }
            if (lines)
                printLine(i, outcome);
            outcomes.push_back(std::move(outcome));
        }
    } else {
        BatchWorkers::Hooks hooks;
        if (lines)
            hooks.finished = printLine;
        // Called from within Run() with its mutex held, on a copy of the outcomes. The closing
        // sentence is written here directly, while an ordinary end passes it on in the Failure
        // thrown below.
        hooks.stoppedAtOnce = [&](const std::vector<BatchOutcome>& sofar) {
            const BatchEnd end{true, workers.Interrupt().Cause(), true};
            PrintReport(session, format, jobs, sofar, kind, false, end);
            std::fprintf(stderr, "camfinder: %s\n",
                         Sentence(CountsOf(sofar), jobs.size(), end).c_str());
        };
        outcomes = workers.Run(jobs, kind, credentials, hooks);
        if (kind.waitForCameras)
            WaitForCameras(outcomes, workers.Interrupt());
    }
    // Read after the waiting, so a signal during that time also makes the run count as
    // interrupted.
    const BatchEnd end{workers.Interrupt().Stopping(), workers.Interrupt().Cause(), false};
    const ExitStatus status = PrintReport(session, format, jobs, outcomes, kind, dryRun, end);
    if (status != ExitStatus::Ok)
        throw Failure(status, Sentence(CountsOf(outcomes), jobs.size(), end));
}

// ---- Options ----

void BatchOptions::Define(CLI::App& command, CLI::Option* needed)
{
    auto* dry = command.add_flag("--dry-run,-n", dryRun, "show what would be done and send nothing");
    auto* workers =
        command.add_option("--jobs,-j", jobs, "cameras worked on at once (1 to 64; default 8)")
            ->check(CLI::Range(1, 64));
    // Where the batch is only one mode of a command, the two flags are rejected unless the option
    // that selects it is given as well.
    if (needed) {
        dry->needs(needed);
        workers->needs(needed);
    }
}

// No more workers than cameras, but at least one: with 8 jobs allowed, 3 cameras give 3, 100 give
// 8 and none gives 1. A dry run gives 0, which BatchWorkers accepts without creating a handle.
int BatchOptions::Workers(size_t cameras) const
{
    return dryRun ? 0 : static_cast<int>(std::min<size_t>(jobs, std::max<size_t>(cameras, 1)));
}
