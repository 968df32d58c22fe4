// Work on many cameras in one run: what each camera is to get, the workers
// that carry it out in parallel on finder handles of their own, and the
// report with a line per camera as it finishes and a summary.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "BatchInterrupt.h"
#include "Credentials.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"

struct BatchOutcome;
class WorkerCamera;

// What one camera is to get: the work on a worker's handle, which throws a
// Failure when the camera does not take it. A refusal is work not to send.
struct BatchJob {
    Camera camera;
    std::function<void(WorkerCamera&, BatchOutcome&)> work;
    std::string plan;  // for its line: "address 192.0.2.100, DHCP off"
    Json planValues = Json::object();  // the same in JSON, under "changes"
    std::string refusal;  // why nothing is sent to it; empty when it goes
    ExitStatus refusalStatus = ExitStatus::Usage;
    bool unchanged = false;  // it already has what it is to get: nothing is sent
};

struct BatchOutcome {
    enum Kind { Done, Failed, Unchanged, Planned, NotStarted, Interrupted } kind = NotStarted;
    ExitStatus status = ExitStatus::Ok;
    std::string message;  // the failure's sentence
    std::string note;  // added to the line of a camera that took it: "committed"
    Json data = Json::object();  // added to the camera's JSON entry
    std::chrono::milliseconds wait{0};  // how long the camera asked to be left alone
};

// One camera of a batch on a worker's finder handle: its requests, each
// failure explained as the single-camera commands explain it.
class WorkerCamera {
public:
    WorkerCamera(QVFFinderHandle finder, int index, const Camera& camera, bool credentialsGiven);

    QVFFinderHandle Finder() const { return finder_; }
    int Index() const { return index_; }
    const Camera& Named() const { return camera_; }

    // Runs `call` and throws the explained failure unless it gives QVF_OK.
    // The first request that carries credentials is preceded by their check,
    // so that wrong ones cost the camera one refusal.
    void Run(const Operation& operation, const std::function<int(QVFFinderHandle, int)>& call);
    // The same for a change; `call` must pass noWait 1. The camera's wait
    // is left to the caller.
    _QVFFinderResult RunAction(const Operation& operation,
                               const std::function<int(QVFFinderHandle, int, _QVFFinderResult*)>& call);
    // Sleeps what the camera asked for, as the library would have.
    static void Wait(const _QVFFinderResult& result);

private:
    void CheckCredentialsOnce(const Operation& operation);
    Failure FailureOf(const Operation& operation, int code, int32_t refusalCode = 0) const;

    QVFFinderHandle finder_;
    int index_;
    Camera camera_;
    bool credentialsGiven_;
    bool checked_ = false;
    // A refused check is not asked again: each attempt counts at the camera.
    std::optional<Failure> refused_;
};

// What a batch does, in the words of its report, and what follows each
// camera's work.
struct BatchKind {
    std::string doing;  // "changing the network settings"
    std::string done;  // the line of a camera that took it: "changed" + " " + plan
    std::string wouldDo;  // in a dry run: "would change" + " " + plan
    std::string countWord;  // the summary's count, and its JSON key: "changed"
    // Commit each camera that took its change (after the wait it asked for).
    bool commit = false;
    // After the batch, wait the longest time a camera asked for.
    bool waitForCameras = false;
};

// What the run's end was.
struct BatchEnd {
    bool interrupted = false;
    std::string cause;  // "SIGINT (Ctrl-C)"
    bool atOnce = false;  // the second signal: in-flight cameras were left as they were
};

// Finder handles for the workers. A handle serves one thread at a time and
// knows only the cameras of its own search, so each worker searches for
// itself, at the same time as the run's own search. Ctrl-C and SIGTERM are
// taken from the moment it is made.
class BatchWorkers {
public:
    // No workers for a run that sends nothing.
    explicit BatchWorkers(int count);
    ~BatchWorkers();
    BatchWorkers(const BatchWorkers&) = delete;
    BatchWorkers& operator=(const BatchWorkers&) = delete;

    // The run's own search (Session::Search) while the workers search.
    void Search(Session& session);
    const BatchInterrupt& Interrupt() const { return interrupt_; }

    // Hooks of a run, called under the batch's lock: `finished` for each
    // camera as it is settled, `stoppedAtOnce` at a second signal with every
    // outcome so far (in-flight cameras Interrupted), before the run ends.
    struct Hooks {
        std::function<void(size_t job, const BatchOutcome&)> finished;
        std::function<void(const std::vector<BatchOutcome>&)> stoppedAtOnce;
    };
    // Settles every job, the workers taking them in order; after the first
    // signal no job is started. One outcome per job, in their order.
    std::vector<BatchOutcome> Run(const std::vector<BatchJob>& jobs, const BatchKind& kind,
                                  const Credentials& credentials, const Hooks& hooks);

private:
    BatchOutcome Settle(QVFFinderHandle finder, const BatchJob& job, const BatchKind& kind,
                        const Credentials& credentials, const std::vector<std::string>& adapters);

    BatchInterrupt interrupt_;
    std::vector<QVFFinderHandle> handles_;
    std::vector<std::string> adapters_;
};

// Runs a batch of changes and reports it: each camera's line as it
// finishes in text form, the summary, or one JSON document at the end; a
// dry run sends nothing and says what would change. Throws the run's
// status: Interrupted when a signal stopped it, else the first failure's.
void RunChanges(Session& session, BatchWorkers& workers, OutputFormat format,
                const std::vector<BatchJob>& jobs, const BatchKind& kind,
                const Credentials& credentials, bool dryRun);

// --dry-run, --jobs, and the selection of cameras (a list, --model or --all)
// of the commands that change several cameras.
struct BatchOptions {
    static constexpr int kDefaultWorkers = 8;
    bool dryRun = false;
    int jobs = kDefaultWorkers;

    // `needed`: the option without which they mean nothing, if any.
    void Define(CLI::App& command, CLI::Option* needed = nullptr);
    // Handles for `cameras` cameras; none for a dry run.
    int Workers(size_t cameras) const;
};
