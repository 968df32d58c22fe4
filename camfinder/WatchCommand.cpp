// camfinder watch: searches again and again and shows the cameras that
// appear, disappear or change address, until Ctrl-C.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <thread>

#include "CameraSelection.h"
#include "Commands.h"
#include "RecordFields.h"

namespace {

// Repeats the camera search and reports the differences between one result and the next. Run keeps
// the last result in a map by hardware address, Events compares it with the new one, and the
// events go out as JSON lines or under a table that Redraw paints afresh. A signal only sets this
// flag; Run and Pause poll it through the ended check, so the loop ends between steps and the
// session is left in the ordinary way.
volatile sig_atomic_t gStop = 0;

// Setting a volatile sig_atomic_t is among the few things a signal handler may do; printing or
// freeing memory here could deadlock.
void Stop(int)
{
    gStop = 1;
}

std::string Now()
{
    return LocalTimeText(static_cast<uint32_t>(std::time(nullptr)));
}

class WatchCommand : public Command {
public:
    WatchCommand()
        : Command("watch",
                  "Searches every few seconds and shows cameras appearing, disappearing and "
                  "changing address, until Ctrl-C.")
    {
    }

    // An interval of 0 searches without a pause. --count cannot be 0, which leaves 0 in rounds_
    // free to mean no limit.
    void Define(CLI::App& command) override
    {
        command.add_option("--interval,-i", interval_, "seconds between searches (default 10)")
            ->check(CLI::Range(0, 3600));
        command.add_option("--count,-c", rounds_, "stop after this many searches (default: never)")
            ->check(CLI::Range(1, 1000000));
        command.add_option("--model,-m", selection_.model,
                           "only cameras whose model starts so, or matches it as a glob "
                           "(any case)");
        command.add_flag("--json", json_,
                         "one JSON line per event even on a terminal (the default elsewhere)");
    }

    void Run(Session& session) override
    {
        // The braces zero the flags and the mask, so SA_RESTART is not set and a signal can
        // interrupt a blocking system call.
        struct sigaction stop{};
        stop.sa_handler = Stop;
        sigaction(SIGINT, &stop, nullptr);
        sigaction(SIGTERM, &stop, nullptr);
        const bool table = !json_ && session.ResultsOnTerminal();
        // Empty at first, so the first search reports each camera it finds as appeared.
        std::map<std::string, Camera> known;
        std::vector<std::string> events;  // the latest, under the table
        // Nothing may be written for hours while nothing changes, so a
        // reader that went away is looked for between searches.
        auto ended = [&] { return gStop || session.ResultsClosed(); };
        // The pause comes before each search but the first: --count 3 makes three searches and two
        // pauses. ended is asked again after the pause and after the search, because either may
        // take a while.
        for (int round = 0; !ended() && (rounds_ == 0 || round < rounds_); ++round) {
            if (round > 0)
                Pause(ended);
            if (ended())
                break;
            session.SearchOnce();
            // A stop during the search discards its result; comparing a search that was cut short
            // could report cameras as gone.
            if (ended())
                break;
            // The hardware address is the key because it stays the same when the IP address
            // changes; that is how a change of address is told from a new camera.
            std::map<std::string, Camera> now;
            for (const Camera& camera : selection_.Apply(session.Discovered()))
                now[camera.mac] = camera;
            // A camera whose answer was lost has not gone.
            if (session.LostAnswers() > 0) {
                std::fprintf(stderr, "camfinder: %s Cameras not heard in this search are not "
                                     "reported as gone.\n",
                             session.LostAnswersSentence().c_str());
                // emplace leaves existing keys alone. If A and B were known and only A answered, A
                // keeps its new record and B its old one, and B can still be reported as gone
                // after a later search without losses.
                for (const auto& [mac, camera] : known)
                    now.emplace(mac, camera);
            }
            for (const Json& event : Events(known, now)) {
                if (table)
                    events.push_back(Printable(EventLine(event)));
                else
                    session.Write(event.dump(-1, ' ', false, Json::error_handler_t::replace) +
                                  "\n");
            }
            // This must follow Events, which needs the old map, and precede Redraw, which shows
            // the new one.
            known = std::move(now);
            if (table)
                Redraw(session, known, events);
        }
    }

private:
    void Pause(const std::function<bool()>& ended) const
    {
        // Sleeping in steps of 100 ms lets a stop or a closed output end a long pause quickly. The
        // steady clock keeps the length right when the system time is set, and the interval counts
        // from the end of the previous search.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(interval_);
        while (!ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    static Json Event(const char* kind, const Camera& camera)
    {
        return {{"time", Now()},
                {"event", kind},
                {"hardwareAddress", camera.mac},
                {"name", camera.name},
                {"model", FieldText(camera.info.modelName)},
                {"address", FieldText(camera.info.ipAddress)}};
    }

    // Appearances and address changes come first, in order of hardware address, then
    // disappearances, which show the camera's last known record. A camera that was reported gone
    // and returns with another address counts as appeared, since before no longer holds it.
    static std::vector<Json> Events(const std::map<std::string, Camera>& before,
                                    const std::map<std::string, Camera>& after)
    {
        std::vector<Json> events;
        for (const auto& [mac, camera] : after) {
            auto old = before.find(mac);
            if (old == before.end()) {
                events.push_back(Event("appeared", camera));
            } else if (FieldText(old->second.info.ipAddress) != FieldText(camera.info.ipAddress)) {
                Json event = Event("address-changed", camera);
                event["previousAddress"] = FieldText(old->second.info.ipAddress);
                events.push_back(std::move(event));
            }
        }
        for (const auto& [mac, camera] : before)
            if (after.count(mac) == 0)
                events.push_back(Event("disappeared", camera));
        return events;
    }

    static std::string EventLine(const Json& event)
    {
        std::string line = event["time"].get<std::string>() + "  " +
                           event["event"].get<std::string>() + "  camera " +
                           event["hardwareAddress"].get<std::string>() + " (" +
                           event["name"].get<std::string>() + ") " +
                           event["address"].get<std::string>();
        if (event.contains("previousAddress"))
            line += ", was " + event["previousAddress"].get<std::string>();
        return line;
    }

    // Trims the caller's events as well, so the list does not grow during a long watch: of 13
    // events the oldest 3 are erased.
    void Redraw(Session& session, const std::map<std::string, Camera>& cameras,
                std::vector<std::string>& events) const
    {
        constexpr size_t kEventsShown = 10;
        if (events.size() > kEventsShown)
            events.erase(events.begin(), events.end() - kEventsShown);
        const auto fields = Pick(CameraInfoFields(), {"name", "model", "address", "mask",
                                                      "gateway", "webPort", "dhcp"});
        Report report;
        std::vector<ReportColumn> columns = {{"hardwareAddress", "Hardware address"}};
        for (const auto& field : fields)
            columns.push_back({field.key, field.label});
        report.SetTable("cameras", columns);
        for (const auto& [mac, camera] : cameras) {
            // The cells follow the order of the columns above: the hardware address, then the same
            // picked fields. A column added in one place needs its cell in the other.
            std::vector<Json> row = {mac};
            for (const auto& field : fields)
                row.push_back(field.value(camera.info));
            report.AddRow(std::move(row));
        }
        // ESC[H moves the cursor to the top left and ESC[2J clears the screen, so each table
        // replaces the last.
        session.Write("\033[H\033[2J" + std::to_string(cameras.size()) +
                      " camera(s) at " + Now() + "; Ctrl-C ends.\n\n");
        session.Print(report, OutputFormat::Text);
        std::string log = "\n";
        for (const std::string& line : events)
            log += line + "\n";
        session.Write(log);
    }

    int interval_ = 10;
    int rounds_ = 0;
    bool json_ = false;
    SelectionOptions selection_;
};

}  // namespace

void AddWatchCommands(CommandList& list)
{
    list.push_back(std::make_unique<WatchCommand>());
}
