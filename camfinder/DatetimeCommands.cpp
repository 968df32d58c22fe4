// camfinder datetime and set-datetime: the camera's clock.
#include <ctime>
#include <limits>

#include "RecordSources.h"

namespace {

// Sets the clock by reading the camera's date and time record, replacing clockTime and sending the
// whole record back. RunOn does this for one camera through the session and prints a report;
// PlanJob packs the same steps into a job for a batch worker. Both depend on Validate having
// turned the chosen option into now_ or clock_, and Validate in turn needs the option pointers
// that DefineActionOptions stores. AddDatetimeCommands registers this command next to the one that
// shows the clock.
class SetDatetimeCommand : public ActionCommand {
public:
    SetDatetimeCommand()
        : ActionCommand("set-datetime",
                        "Sets the camera's clock, to the host's clock or to a given time.")
    {
    }

protected:
    bool Batches() const override { return true; }
    bool CommitsInBatch() const override { return true; }

    BatchKind Kind() const override
    {
        BatchKind kind;
        kind.doing = "setting the date and time";
        kind.done = "clock set";
        kind.wouldDo = "would set the clock";
        kind.countWord = "set";
        kind.commit = CommitBatch();
        return kind;
    }

    BatchJob PlanJob(const Camera& camera) override
    {
        BatchJob job;
        job.camera = camera;
        // With --now the plan cannot name a time, because each job reads the host's clock when it
        // runs.
        job.plan = now_ ? "to the host's clock" : "to " + LocalTimeText(clock_);
        job.planValues = {{"clockTime", now_ ? Json("now") : Json(clock_)}};
        // The choice is captured by value, so the job does not refer back to this command object.
        job.work = [now = now_, clock = clock_](WorkerCamera& worker, BatchOutcome& outcome) {
            // The other fields go back as the camera has them.
            _QVFDatetime datetime = ReadRecordOn(worker, DatetimeSource());
            // The host's clock as the request leaves, camera by camera.
            datetime.clockTime = now ? static_cast<uint32_t>(std::time(nullptr)) : clock;
            const _QVFFinderResult result = worker.RunAction(
                {"setting the date and time"},
                [&](QVFFinderHandle finder, int index, _QVFFinderResult* out) {
                    // The address is that of the header, but the size is that of the whole record,
                    // so the fields after the header are included.
                    return QVFSetCameraDatetime(finder, index, &datetime.header, sizeof datetime,
                                                out, 1);
                });
            outcome.wait = std::chrono::milliseconds(result.waitTime);
            // The unary plus passes a copy of the number, not a reference to the record's field.
            // The value is the one sent, so under --now it shows the time this camera was given.
            outcome.data["clockTime"] = +datetime.clockTime;
            outcome.data["clock"] = LocalTimeText(datetime.clockTime);
        };
        return job;
    }

    void DefineActionOptions(CLI::App& command) override
    {
        auto* now = command.add_flag("--now", now_, "the host's clock");
        auto* at = command.add_option("--time", time_, "local time as \"YYYY-MM-DD HH:MM:SS\"");
        // Read as a long long and limited to 0 to 4294967295, so that the cast to uint32_t in
        // Validate loses nothing.
        auto* epoch = command.add_option("--epoch", epoch_, "seconds since 1970 (UTC)")
                          ->check(CLI::Range(
                              0LL, static_cast<long long>(std::numeric_limits<uint32_t>::max())));
        // These two lines cover all three pairs, since CLI11 applies an exclusion in both
        // directions.
        now->excludes(at)->excludes(epoch);
        at->excludes(epoch);
        // Validate picks options by position, so this order must stay: now, time, epoch.
        choices_ = {now, at, epoch};
    }

    void Validate() override
    {
        // The exclusions allow at most one choice; this demands at least one.
        if (choices_[0]->count() + choices_[1]->count() + choices_[2]->count() == 0)
            throw UsageError("set-datetime: say which time: --now, --time or --epoch");
        // With --now neither branch runs and clock_ stays 0, which goes unused because now_ is
        // tested first.
        if (choices_[1]->count() > 0)
            clock_ = ParseLocalTime(time_);
        else if (choices_[2]->count() > 0)
            clock_ = static_cast<uint32_t>(epoch_);
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        // The other fields go back as the camera has them.
        _QVFDatetime datetime = ReadRecord(session, camera, DatetimeSource());
        // The host's clock is read after the record has been fetched, so the time spent fetching
        // does not make it stale.
        datetime.clockTime = now_ ? static_cast<uint32_t>(std::time(nullptr)) : clock_;
        _QVFFinderResult result = session.RunAction(
            camera, {"setting the date and time"}, NoWait(),
            [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                return QVFSetCameraDatetime(finder, camera.index, &datetime.header, sizeof datetime,
                                            out, 1);
            });
        Report report =
            DoneReport(camera, "clock set to " + LocalTimeText(datetime.clockTime), result);
        report.Add("clockTime", "Clock (s since 1970)", +datetime.clockTime);
        Print(session, report);
    }

private:
    static uint32_t ParseLocalTime(const std::string& text)
    {
        std::tm local{};
        // strptime returns the place where it stopped, or null when the text does not match. The
        // second attempt accepts a T between date and time.
        const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
        if (!end)
            end = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
        // Text left over is refused too: \"2024-05-01 12:00:00Z\" stops at the Z.
        if (!end || *end != '\0')
            throw UsageError("--time: '" + text + "' is not a time like \"2024-05-01 12:00:00\"");
        // A negative value has mktime work out whether daylight saving time applied on that date.
        // Left at 0, a summer time could come out an hour off.
        local.tm_isdst = -1;
        const std::time_t seconds = std::mktime(&local);
        // mktime returns -1 when it fails, which the first test also catches. The range must be
        // checked before the cast, which would otherwise wrap silently.
        if (seconds < 0 || seconds > std::time_t(std::numeric_limits<uint32_t>::max()))
            throw UsageError("--time: '" + text + "' is outside 1970 to 2106");
        return static_cast<uint32_t>(seconds);
    }

    bool now_ = false;
    std::string time_;
    long long epoch_ = 0;
    uint32_t clock_ = 0;
    // The options belong to the CLI::App; these pointers are good only as long as it is.
    std::vector<CLI::Option*> choices_;
};

}  // namespace

void AddDatetimeCommands(CommandList& list)
{
    AddShowCommand<_QVFDatetime>(
        list, {"datetime", "Shows the camera's date and time.", DatetimeSource(), DatetimeFields()});
    list.push_back(std::make_unique<SetDatetimeCommand>());
}
