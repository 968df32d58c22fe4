// camfinder inventory: every record of every camera after one search, read
// by the batch workers; a row per camera as CSV, JSON or a short table, and
// a camera that fails a read keeps its row, with what failed.
#include <cstdio>

#include "Batch.h"
#include "CameraSelection.h"
#include "Commands.h"
#include "Ipv4.h"
#include "RecordSources.h"

namespace {

// The sections of a row after the camera's own fields, in order.
const char* const kAdvanced = "advancedNetwork";
const char* const kDatetime = "datetime";
const char* const kWireless = "wireless";
const char* const kStatus = "networkStatus";
const char* const kSupported = "supportedCommands";

void NoteFailure(const std::string& key, const Failure& failure, Json& row, BatchOutcome& outcome)
{
    row["failed"][key] = failure.what();
    if (outcome.status == ExitStatus::Ok)
        outcome.status = failure.status();
}

// One record into the row; a failure is noted and the next read goes on.
template <typename Record>
bool ReadInto(WorkerCamera& worker, const char* key, const RecordSource<Record>& source,
              const std::vector<Field<Record>>& fields, Json& row, BatchOutcome& outcome)
{
    try {
        row[key] = FieldValues(fields, ReadRecordOn(worker, source));
        return true;
    } catch (const Failure& failure) {
        row[key] = nullptr;
        NoteFailure(key, failure, row, outcome);
        return false;
    }
}

// The camera's own fields, as its discovery reply described it.
Json CameraRow(const Camera& camera, const std::string& reach)
{
    Json row = {{"index", camera.index}};
    row.update(FieldValues(CameraInfoFields(), camera.info));
    row["hardwareAddress"] = camera.mac;
    row["adapter"] = camera.adapter;
    row["reach"] = reach;
    row["failed"] = Json::object();
    return row;
}

void ReadEverything(WorkerCamera& worker, Json& row, BatchOutcome& outcome)
{
    try {
        _QVFCamInfo info{};
        worker.Run({"reading its details", false}, [&](QVFFinderHandle finder, int index) {
            uint32_t size = sizeof info;
            return QVFGetCameraInfo(finder, index, &info.header, &size);
        });
        row.update(FieldValues(CameraInfoFields(), info));
        row["hardwareAddress"] = worker.Named().mac;
    } catch (const Failure& failure) {
        NoteFailure("details", failure, row, outcome);  // the discovery's fields stay
    }
    if (ReadInto(worker, kAdvanced, AdvancedNetworkSource(), AdvancedNetworkFields(), row,
                 outcome)) {
        // The provider list came with the settings.
        Json providers = Json::array();
        int count = 0;
        if (QVFGetDDNSProvidersCount(worker.Finder(), worker.Index(), &count) == QVF_OK)
            for (int provider = 0; provider < count; ++provider) {
                char name[128] = {};
                if (QVFGetDDNSProviderList(worker.Finder(), worker.Index(), provider, name,
                                           sizeof name - 1) == QVF_OK)
                    providers.push_back(FieldText(name));
            }
        row[kAdvanced]["ddnsProviders"] = std::move(providers);
    }
    ReadInto(worker, kDatetime, DatetimeSource(), DatetimeFields(), row, outcome);
    ReadInto(worker, kWireless, WirelessSource(), WirelessFields(), row, outcome);
    ReadInto(worker, kStatus, NetworkStatusSource(), NetworkStatusFields(), row, outcome);
    try {
        std::vector<unsigned short> codes(128);  // cameras list at most 128
        int count = static_cast<int>(codes.size());
        worker.Run({"reading the supported commands"}, [&](QVFFinderHandle finder, int index) {
            return QVFGetLANDAPOptionCmd(finder, index, codes.data(), &count);
        });
        Json supported = Json::array();
        for (int i = 0; i < count; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", codes[i]);
            supported.push_back(hex);
        }
        row[kSupported] = std::move(supported);
    } catch (const Failure& failure) {
        row[kSupported] = nullptr;
        NoteFailure(kSupported, failure, row, outcome);
    }
}

// A CSV column: its name, and how a row's cell is found.
struct Column {
    std::string name;  // "datetime.clock"
    std::string section;  // empty: the camera's own fields
    std::string key;
};

template <typename Record>
void AddColumns(std::vector<Column>& columns, const std::string& section,
                const std::vector<Field<Record>>& fields)
{
    for (const Field<Record>& field : fields) {
        // Secrets are never read out: only whether one is set.
        const std::string key = field.Secret() ? field.key + "_set" : field.key;
        columns.push_back({section.empty() ? key : section + "." + key, section, key});
    }
}

std::vector<Column> CsvColumns()
{
    std::vector<Column> columns = {{"index", "", "index"}};
    AddColumns(columns, "", CameraInfoFields());
    columns.push_back({"adapter", "", "adapter"});
    columns.push_back({"reach", "", "reach"});
    AddColumns(columns, kAdvanced, AdvancedNetworkFields());
    columns.push_back({std::string(kAdvanced) + ".ddnsProviders", kAdvanced, "ddnsProviders"});
    AddColumns(columns, kDatetime, DatetimeFields());
    AddColumns(columns, kWireless, WirelessFields());
    AddColumns(columns, kStatus, NetworkStatusFields());
    columns.push_back({kSupported, "", kSupported});
    columns.push_back({"failed", "", "failed"});
    return columns;
}

// A cell of one CSV line: lists joined, what failed as "key: why; ...".
Json Cell(const Json& row, const Column& column)
{
    const Json* place = &row;
    if (!column.section.empty()) {
        if (!row.contains(column.section) || !row[column.section].is_object())
            return nullptr;
        place = &row[column.section];
    }
    if (!place->contains(column.key))
        return nullptr;
    const Json& value = (*place)[column.key];
    if (value.is_array()) {
        std::string joined;
        for (const Json& item : value)
            joined += (joined.empty() ? "" : column.key == kSupported ? " " : ";") +
                      item.get<std::string>();
        return joined;
    }
    if (column.key == "failed") {
        std::string failed;
        for (const auto& [key, why] : value.items())
            failed += (failed.empty() ? "" : "; ") + key + ": " + why.get<std::string>();
        return failed;
    }
    return value;
}

class InventoryCommand : public Command {
public:
    InventoryCommand()
        : Command("inventory",
                  "Reads every record of every camera (or of those named) after one search: a "
                  "row per camera.")
    {
    }

    void Define(CLI::App& command) override
    {
        selection_.Define(command, true);
        credentials_.Define(command);
        output_.Define(command, true);
        command
            .add_option("--jobs,-j", jobs_, "cameras read at once (1 to 64; default 8)")
            ->check(CLI::Range(1, 64));
    }

    void Run(Session& session) override
    {
        const Credentials credentials = credentials_.Read();
        BatchWorkers workers(jobs_);
        workers.Search(session);
        const std::vector<Camera> searched = session.Discovered();
        const std::vector<Camera> cameras = selection_.Apply(searched);
        const std::vector<HostAddress> host = HostAddresses();
        std::vector<BatchJob> jobs;
        for (const Camera& camera : cameras) {
            BatchJob job;
            job.camera = camera;
            job.planValues = CameraRow(camera, ReachOfCamera(camera, searched, host));
            job.work = [row = job.planValues](WorkerCamera& worker, BatchOutcome& outcome) {
                outcome.data = row;
                ReadEverything(worker, outcome.data, outcome);
            };
            jobs.push_back(std::move(job));
        }
        BatchSpec spec;
        spec.doing = "reading the inventory";
        BatchWorkers::Hooks hooks;
        hooks.stoppedAtOnce = [&](const std::vector<BatchOutcome>& sofar) {
            Print(session, jobs, sofar, workers.Interrupt());
        };
        const auto outcomes = workers.Run(jobs, spec, credentials, hooks);
        const ExitStatus status = Print(session, jobs, outcomes, workers.Interrupt());
        if (status != ExitStatus::Ok)
            throw Failure(status, workers.Interrupt().Stopping()
                                      ? "stopped by " + workers.Interrupt().Cause() +
                                            "; cameras not read have rows saying so."
                                      : std::to_string(incomplete_) + " of " +
                                            std::to_string(jobs.size()) +
                                            " camera(s) could not be read in full; their rows "
                                            "say what failed.");
    }

private:
    // The rows of every camera, in the order of the selection; returns the
    // run's status.
    ExitStatus Print(const Session& session, const std::vector<BatchJob>& jobs,
                     const std::vector<BatchOutcome>& outcomes, const BatchInterrupt& interrupt)
    {
        ExitStatus status = ExitStatus::Ok;
        incomplete_ = 0;
        Json rows = Json::array();
        for (size_t i = 0; i < jobs.size(); ++i) {
            const BatchOutcome& outcome = outcomes[i];
            Json row = outcome.kind == BatchOutcome::Done ? outcome.data : jobs[i].planValues;
            if (outcome.kind == BatchOutcome::Failed)
                row["failed"]["all"] = outcome.message;
            if (outcome.kind == BatchOutcome::NotStarted)
                row["failed"]["all"] = "not read: the run was stopped first";
            if (outcome.kind == BatchOutcome::Interrupted)
                row["failed"]["all"] = "not read in full: the run was stopped at once";
            if (!row["failed"].empty()) {
                ++incomplete_;
                if (status == ExitStatus::Ok)
                    status = outcome.kind == BatchOutcome::Done || outcome.kind == BatchOutcome::Failed
                                 ? outcome.status
                                 : ExitStatus::Interrupted;
            }
            rows.push_back(std::move(row));
        }
        if (interrupt.Stopping())
            status = ExitStatus::Interrupted;

        Report report;
        const OutputFormat format = output_.Format();
        if (format == OutputFormat::Json) {
            report.AddData("cameras", std::move(rows));
            report.AddData("incomplete", incomplete_);
            report.AddData("interrupted", interrupt.Stopping());
        } else if (format == OutputFormat::Csv) {
            const std::vector<Column> columns = CsvColumns();
            std::vector<ReportColumn> header;
            for (const Column& column : columns)
                header.push_back({column.name, column.name});
            report.SetTable("cameras", header);
            for (const Json& row : rows) {
                std::vector<Json> cells;
                for (const Column& column : columns)
                    cells.push_back(Cell(row, column));
                report.AddRow(std::move(cells));
            }
        } else {
            report.SetTable("cameras", {{"index", "Index"},
                                        {"name", "Name"},
                                        {"model", "Model"},
                                        {"hardwareAddress", "Hardware address"},
                                        {"address", "Address"},
                                        {"reach", "Reach"},
                                        {"clock", "Clock"},
                                        {"failed", "Not read"}});
            for (const Json& row : rows) {
                std::string failed;
                for (const auto& [key, why] : row["failed"].items())
                    failed += (failed.empty() ? "" : ", ") + key;
                const Json clock = row.contains(kDatetime) && row[kDatetime].is_object()
                                       ? row[kDatetime]["clock"]
                                       : Json(nullptr);
                report.AddRow({row["index"], row["name"], row["model"], row["hardwareAddress"],
                               row["address"], row["reach"], clock,
                               failed.empty() ? Json(nullptr) : Json(failed)});
            }
        }
        session.Print(report, format, output_.crlf);
        return status;
    }

    BatchSelection selection_;
    CredentialOptions credentials_;
    OutputOptions output_;
    int jobs_ = BatchOptions::kDefaultWorkers;
    size_t incomplete_ = 0;
};

}  // namespace

void AddInventoryCommands(CommandList& list)
{
    list.push_back(std::make_unique<InventoryCommand>());
}
