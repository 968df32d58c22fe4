// The batch workers and the batch report.
#include "Batch.h"

#include <atomic>
#include <optional>
#include <cstring>
#include <thread>

#include "FixedText.h"
#include "Progress.h"
#include "ResultMessages.h"

namespace {

BatchOutcome Send(QVFFinderHandle finder, const BatchJob& job, const Credentials& credentials)
{
    BatchOutcome outcome;
    FailureContext context = ContextOf(job.camera, "changing the network settings");
    context.credentialsGiven = credentials.given;
    auto fail = [&](int code) {
        const Failure failure = ExplainResult(code, context);
        outcome.kind = BatchOutcome::Failed;
        outcome.status = failure.status();
        outcome.message = failure.what();
        return outcome;
    };
    MAC_ADDR mac{};
    if (const auto parsed = ParseHardwareAddress(job.camera.mac))
        std::memcpy(mac.addr, parsed->data(), 6);
    const int index = QVFFindCameraIdxByMAC(finder, &mac);
    if (index < 0)
        return fail(QVF_ERR_FAILED);
    if (credentials.given &&
        QVFSetFinderCamAuth(finder, index, credentials.user.c_str(),
                            credentials.password.Text().c_str()) != QVF_OK)
        return fail(QVF_ERR_FAILED);
    // One check first, so that wrong credentials cost each camera one refusal.
    const int verdict = QVFFinderVerifyAuth(finder, index);
    if (verdict != QVF_OK)
        return fail(verdict);
    context.cameraAnswered = true;
    _QVFCamInfo record = job.change.record;
    const int code =
        QVFSetCameraInfo(finder, index, &record.header, sizeof record, &outcome.result, 1);
    if (code != QVF_OK) {
        context.refusalCode = outcome.result.failureCode;
        return fail(code);
    }
    outcome.kind = BatchOutcome::Changed;
    return outcome;
}

BatchOutcome Refused(const BatchJob& job)
{
    BatchOutcome outcome;
    outcome.kind = job.refusal.empty() ? BatchOutcome::Unchanged : BatchOutcome::Failed;
    outcome.status = job.refusalStatus;
    outcome.message = job.refusal;
    return outcome;
}

}  // namespace

BatchWorkers::BatchWorkers(int count)
{
    for (int i = 0; i < count; ++i)
        if (QVFFinderHandle finder = QVFCreateFinder())
            handles_.push_back(finder);
    if (count > 0 && handles_.empty())
        throw Failure(ExitStatus::Failed, "the finder library could not start (out of memory?)");
}

BatchWorkers::~BatchWorkers()
{
    for (QVFFinderHandle finder : handles_)
        QVFDestroyFinder(finder);
}

void BatchWorkers::SearchAlongside(const std::vector<std::string>& adapters,
                                   const std::function<void()>& search)
{
    std::vector<std::thread> searches;
    for (QVFFinderHandle finder : handles_)
        searches.emplace_back([finder, &adapters] { SearchAdapters(finder, adapters); });
    try {
        search();
    } catch (...) {
        for (std::thread& thread : searches)
            thread.join();
        throw;
    }
    for (std::thread& thread : searches)
        thread.join();
}

std::vector<BatchOutcome> BatchWorkers::Run(const std::vector<BatchJob>& jobs,
                                            const Credentials& credentials)
{
    std::vector<BatchOutcome> outcomes(jobs.size());
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    Progress progress("Changing " + std::to_string(jobs.size()) + " camera(s)");
    std::vector<std::thread> workers;
    for (QVFFinderHandle finder : handles_)
        workers.emplace_back([&, finder] {
            for (size_t job = next++; job < jobs.size(); job = next++) {
                outcomes[job] = jobs[job].refusal.empty() && !jobs[job].change.Empty()
                                    ? Send(finder, jobs[job], credentials)
                                    : Refused(jobs[job]);
                progress.SetLabel("Changed " + std::to_string(++done) + " of " +
                                  std::to_string(jobs.size()) + " camera(s)");
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    return outcomes;
}

std::vector<BatchOutcome> DryRun(const std::vector<BatchJob>& jobs)
{
    std::vector<BatchOutcome> outcomes;
    for (const BatchJob& job : jobs) {
        BatchOutcome outcome = Refused(job);
        if (job.refusal.empty() && !job.change.Empty())
            outcome.kind = BatchOutcome::Planned;
        outcomes.push_back(outcome);
    }
    return outcomes;
}

void ReportBatch(const Session& session, OutputFormat format, const std::vector<BatchJob>& jobs,
                 const std::vector<BatchOutcome>& outcomes, bool dryRun)
{
    static const char* const kKinds[] = {"changed", "failed", "unchanged", "planned"};
    size_t counts[4] = {};
    std::optional<ExitStatus> firstFailure;
    Report report;
    Json results = Json::array();
    for (size_t i = 0; i < jobs.size(); ++i) {
        const BatchJob& job = jobs[i];
        const BatchOutcome& outcome = outcomes[i];
        ++counts[outcome.kind];
        std::string line = job.camera.Label() + ": ";
        switch (outcome.kind) {
        case BatchOutcome::Changed: line += "changed " + job.change.list; break;
        case BatchOutcome::Planned: line += "would change " + job.change.list; break;
        case BatchOutcome::Unchanged: line += "nothing to change"; break;
        case BatchOutcome::Failed: line = outcome.message; break;
        }
        report.AddSentence(line);
        Json result = {{"hardwareAddress", job.camera.mac},
                       {"name", job.camera.name},
                       {"address", FieldText(job.camera.info.ipAddress)},
                       {"outcome", kKinds[outcome.kind]},
                       {"changes", job.change.values}};
        if (outcome.kind == BatchOutcome::Failed) {
            result["exitStatus"] = static_cast<int>(outcome.status);
            result["error"] = outcome.message;
            if (!firstFailure)
                firstFailure = outcome.status;
        }
        if (outcome.kind == BatchOutcome::Changed)
            result["waitTime"] = outcome.result.waitTime;
        results.push_back(std::move(result));
    }
    report.AddSentence(std::to_string(counts[dryRun ? 3 : 0]) +
                       (dryRun ? " would change, " : " changed, ") + std::to_string(counts[1]) +
                       " failed, " + std::to_string(counts[2]) + " unchanged" +
                       (dryRun ? " (dry run: nothing was sent)." : "."));
    report.AddData("results", std::move(results));
    report.AddData("changed", counts[0]);
    report.AddData("planned", counts[3]);
    report.AddData("failed", counts[1]);
    report.AddData("unchanged", counts[2]);
    report.AddData("dryRun", dryRun);
    session.Print(report, format);
    if (firstFailure)
        throw Failure(*firstFailure, std::to_string(counts[1]) + " of " +
                                           std::to_string(jobs.size()) + " camera(s) failed.");
}
