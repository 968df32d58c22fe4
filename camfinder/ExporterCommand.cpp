// camfinder exporter: searches the host's adapters every few seconds and
// serves what it heard as Prometheus metrics over HTTP, until stopped.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Commands.h"
#include "FixedText.h"
#include "FleetMetrics.h"
#include "MetricsServer.h"

namespace {

// Two threads share the work: the searcher searches, records each round in the Fleet and publishes
// the new metrics, while the main thread serves HTTP. The Fleet is touched by the main thread only
// before the searcher starts, and by the searcher alone afterwards. This flag is the one way to
// stop: the signal handler sets it, the searcher polls it, and Serve is handed it. Run then ends
// the process itself and does not return to its caller.
std::atomic<bool> gStop{false};

// Does no more than set the flag, because little else is allowed in a signal handler.
void Stop(int)
{
    gStop = true;
}

// Wall clock time with fractions of a second, for a time stamp. Durations use steady_clock
// instead, which does not jump when the host's clock is set.
double UnixNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The adapters the last search went out of, and those it left out for a
// reason (down, no carrier...); not those it was not to search, such as lo.
std::vector<std::pair<std::string, bool>> AdapterUses(QVFFinderHandle finder)
{
    std::vector<std::pair<std::string, bool>> adapters;
    for (int i = 0; i < QVFGetAdapterNum(finder); ++i) {
        _QVFAdapterInfo adapter;
        // An adapter whose query fails is skipped. The flag stored is true for one that was
        // searched and false for one left out for a reason.
        if (QVFGetAdapterInfo(finder, i, &adapter) == QVF_OK &&
            adapter.searched != QVF_ADAPTER_NOT_SEARCHED)
            adapters.emplace_back(FieldText(adapter.name), adapter.searched == QVF_ADAPTER_SEARCHED);
    }
    return adapters;
}

class ExporterCommand : public Command {
public:
    ExporterCommand()
        : Command("exporter",
                  "Searches every few seconds and serves the cameras it hears as Prometheus "
                  "metrics over HTTP (/metrics), until stopped.")
    {
    }

    void Define(CLI::App& command) override
    {
        command.add_option("--listen,-l", listenText_,
                           "ADDRESS:PORT to serve /metrics on (default 127.0.0.1:9465; "
                           "[::1]:PORT for IPv6)")
            ->type_name("ADDRESS:PORT");
        command.add_option("--interval,-i", interval_,
                           "seconds from the end of one search to the start of the next "
                           "(default 10)")
            ->type_name("SECONDS")
            ->check(CLI::Range(0, 3600));
        command.add_option("--forget", forgetAfter_,
                           "seconds after which a camera not heard is no longer reported "
                           "(default 86400, a day)")
            ->type_name("SECONDS")
            ->check(CLI::Range(1, 100000000));
    }

    void Validate() override
    {
        listen_ = ListenAddress::Parse(listenText_);
    }

    void Run(Session& session) override
    {
        MetricsServer server(listen_);
        Fleet fleet(CAMFINDER_VERSION, QVFGetVersion(), forgetAfter_, kMaxCameras);
        // Publishes once before any search, so that there are metrics to serve while the first
        // round is still running.
        server.Publish(fleet.Metrics());

        // The zeroed structure leaves SA_RESTART off, so a blocking call that the signal
        // interrupts can return with EINTR instead of resuming.
        struct sigaction stop{};
        stop.sa_handler = Stop;
        sigaction(SIGINT, &stop, nullptr);
        sigaction(SIGTERM, &stop, nullptr);
        std::fprintf(stderr, "camfinder exporter: serving http://%s/metrics, a search every %d s\n",
                     listen_.text.c_str(), interval_);

        // The lambda refers to locals of Run. That holds because Run never returns: the process
        // ends while they still exist.
        std::thread searcher([&] {
            while (!gStop) {
                const auto start = std::chrono::steady_clock::now();
                session.SearchOnce();
                SearchRound round;
                round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                              start).count();
                round.endedAt = UnixNow();
                // The round gets its own entries for the cameras, taken before the next search
                // changes what the session has found.
                for (const Camera& camera : session.Discovered())
                    round.cameras.push_back({camera.mac, camera.name,
                                             FieldText(camera.info.modelName),
                                             FieldText(camera.info.ipAddress), camera.adapter});
                round.adapters = AdapterUses(session.Handle());
                QVFGetSearchLostAnswers(session.Handle(), &round.lostAnswers);
                fleet.Record(round);
                server.Publish(fleet.Metrics());
                // The pause counts from the end of the round, so a 4 s search with an interval of
                // 10 starts about every 14 s.
                const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(interval_);
                // Sleeping in steps of 100 ms lets a stop be noticed quickly, even with an
                // interval of an hour.
                while (!gStop && std::chrono::steady_clock::now() < next)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // Occupies the main thread; the shutdown below starts when it returns.
        server.Serve(gStop);
        std::fprintf(stderr, "camfinder exporter: stopped\n");
        // A search in flight may take up to a minute and cannot be cut
        // short; the process ends without waiting for it.
        std::fflush(nullptr);
        // _Exit runs no destructors. Leaving normally would destroy a std::thread that is still
        // joinable, which calls std::terminate. It does not flush stdio either, hence the fflush
        // before it.
        std::_Exit(static_cast<int>(ExitStatus::Ok));
    }

private:
    static constexpr size_t kMaxCameras = 10000;

    // The defaults here are repeated by hand in the help texts in Define, so change both together.
    // This one is kept as text and goes through the same parsing as a given address.
    std::string listenText_ = "127.0.0.1:9465";
    ListenAddress listen_;
    int interval_ = 10;
    int forgetAfter_ = 86400;
};

}  // namespace

void AddExporterCommands(CommandList& list)
{
    list.push_back(std::make_unique<ExporterCommand>());
}
