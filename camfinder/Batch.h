// Changes to many cameras in one run: the plan per camera, the workers that
// carry it out in parallel, and the report with a line per camera.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Credentials.h"
#include "ExitStatus.h"
#include "NetworkChange.h"
#include "Report.h"
#include "Session.h"

// What one camera is to get. A refusal is a change not to send.
struct BatchJob {
    Camera camera;
    NetworkChange change;
    std::string refusal;  // why it is not sent; empty when it is
    ExitStatus refusalStatus = ExitStatus::Usage;
};

struct BatchOutcome {
    enum Kind { Changed, Failed, Unchanged, Planned } kind = Unchanged;
    ExitStatus status = ExitStatus::Ok;
    std::string message;  // the failure's sentence
    _QVFFinderResult result{};
};

// Finder handles for the workers. A handle serves one thread at a time and
// knows only the cameras of its own search, so each worker searches for
// itself, at the same time as the run's own search.
class BatchWorkers {
public:
    // No workers for a run that sends nothing.
    explicit BatchWorkers(int count);
    ~BatchWorkers();
    BatchWorkers(const BatchWorkers&) = delete;
    BatchWorkers& operator=(const BatchWorkers&) = delete;

    // Runs `search` (the run's own) while the workers search.
    void SearchAlongside(const std::vector<std::string>& adapters,
                         const std::function<void()>& search);
    // Sends every job not refused; one outcome per job, in their order.
    std::vector<BatchOutcome> Run(const std::vector<BatchJob>& jobs,
                                  const Credentials& credentials);

private:
    std::vector<QVFFinderHandle> handles_;
};

// The outcomes of a dry run: nothing is sent.
std::vector<BatchOutcome> DryRun(const std::vector<BatchJob>& jobs);

// A line per camera and a summary; throws the first failure's status after
// printing when any camera failed.
void ReportBatch(const Session& session, OutputFormat format, const std::vector<BatchJob>& jobs,
                 const std::vector<BatchOutcome>& outcomes, bool dryRun);
