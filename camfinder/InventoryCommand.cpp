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
// These strings are at once the keys in a JSON row, the prefixes of CSV column names and the keys
// under "failed", so changing one changes the output formats.
const char* const kDatetime = "datetime";
const char* const kWireless = "wireless";
const char* const kStatus = "networkStatus";
const char* const kSupported = "supportedCommands";

// Reads wait mostly for the end of each camera's list of supported
// commands, which takes seconds, so more cameras are read at once than a
// batch of changes works on.
constexpr int kInventoryWorkers = 32;

// Notes every failure in the row, but the outcome keeps the status of the first: if datetime fails
// and then wireless, the status is that of datetime. The row needs its "failed" object already,
// which CameraRow puts there.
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
    // Only Failure is caught; any other exception leaves the job. The null written on failure
    // keeps the section's key in the row, and Cell turns it into empty cells.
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
    // Gives a complete basic row without asking the camera anything. ReadEverything builds on it,
    // and RowOf falls back on it for cameras whose job did not finish. An empty "failed" object
    // marks a row as complete.
    Json row = {{"index", camera.index}};
    row.update(FieldValues(CameraInfoFields(), camera.info));
    row["hardwareAddress"] = camera.mac;
    row["adapter"] = camera.adapter;
    row["reach"] = reach;
    row["failed"] = Json::object();
    return row;
}

// Reads one section after another into the row. Each failure is noted and the next read goes on,
// except when the camera gives no answer to the first request. `row` is the data member of the
// same `outcome`, so the two must be passed together.
void ReadEverything(WorkerCamera& worker, Json& row, BatchOutcome& outcome)
{
    try {
        _QVFCamInfo info{};
        worker.Run({"reading its details", false}, [&](QVFFinderHandle finder, int index) {
            // Set inside the lambda, so each call starts with the full record size.
            uint32_t size = sizeof info;
            return QVFGetCameraInfo(finder, index, &info.header, &size);
        });
        row.update(FieldValues(CameraInfoFields(), info));
        // Set after the update, so the text the worker holds wins over whatever the fields wrote
        // under this key.
        row["hardwareAddress"] = worker.Named().mac;
    } catch (const Failure& failure) {
        NoteFailure("details", failure, row, outcome);  // the discovery's fields stay
        // A camera silent to its first request would cost each read its
        // half minute of retries.
        if (failure.status() == ExitStatus::NoAnswer) {
            // Each section gets both its null and a reason, so the row has the same keys as one
            // that was read. The status was already settled by NoteFailure above.
            for (const char* key : {kAdvanced, kDatetime, kWireless, kStatus, kSupported}) {
                row[key] = nullptr;
                row["failed"][key] = "not asked: the camera did not answer the request for its "
                                     "details";
            }
            return;
        }
    }
    if (ReadInto(worker, kAdvanced, AdvancedNetworkSource(), AdvancedNetworkFields(), row,
                 outcome)) {
        // The provider list came with the settings.
        Json providers = Json::array();
        int count = 0;
        // These two calls go straight to the library instead of through worker.Run, and their
        // errors are not noted: a failed count leaves an empty list, and a name that cannot be
        // read is left out.
        if (QVFGetDDNSProvidersCount(worker.Finder(), worker.Index(), &count) == QVF_OK)
            for (int provider = 0; provider < count; ++provider) {
                // The buffer is zeroed and offered one byte short, so the last byte remains a
                // terminator.
                char name[128] = {};
                if (QVFGetDDNSProviderList(worker.Finder(), worker.Index(), provider, name,
                                           sizeof name - 1) == QVF_OK)
                    providers.push_back(FieldText(name));
            }
        // Possible only because ReadInto returned true: the section is then the record's values
        // and not null.
        row[kAdvanced]["ddnsProviders"] = std::move(providers);
    }
    ReadInto(worker, kDatetime, DatetimeSource(), DatetimeFields(), row, outcome);
    ReadInto(worker, kWireless, WirelessSource(), WirelessFields(), row, outcome);
    ReadInto(worker, kStatus, NetworkStatusSource(), NetworkStatusFields(), row, outcome);
    try {
        std::vector<unsigned short> codes(128);  // cameras list at most 128
        // Goes in as the room in `codes` and is used afterwards as the number of codes to list.
        int count = static_cast<int>(codes.size());
        worker.Run({"reading the supported commands"}, [&](QVFFinderHandle finder, int index) {
            return QVFGetLANDAPOptionCmd(finder, index, codes.data(), &count);
        });
        Json supported = Json::array();
        for (int i = 0; i < count; ++i) {
            // An unsigned short has at most four hex digits, so the longest text, such as
            // "0x1234", takes 7 bytes with its terminator. Small codes are padded to two digits: 5
            // becomes "0x05".
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", codes[i]);
            supported.push_back(hex);
        }
        // Put in the row only when the whole list is made; a failure leaves null instead.
        row[kSupported] = std::move(supported);
    } catch (const Failure& failure) {
        row[kSupported] = nullptr;
        NoteFailure(kSupported, failure, row, outcome);
    }
}

// A CSV column: its name, and how a row's cell is found.
struct Column {
    std::string name;  // "datetime.clock"
    // Names the object inside the row that Cell looks in before it looks for the key.
    std::string section;  // empty: the camera's own fields
    std::string key;
};

// Turns a record's field list into columns, so a field added to that list gets its CSV column
// without a change here. The field "clock" in section "datetime" gives the name "datetime.clock"
// and the key "clock"; with an empty section, name and key are the same.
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

// The order here is the order of the CSV columns, for the header and for each line alike. Keys
// that are written into the row by hand, outside the field lists, need a line of their own here.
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
    // The section is empty although this is a section's key: the list of codes stands directly in
    // the row, not in an object under it.
    columns.push_back({kSupported, "", kSupported});
    columns.push_back({"failed", "", "failed"});
    return columns;
}

// A cell of one CSV line: lists joined, what failed as "key: why; ...".
Json Cell(const Json& row, const Column& column)
{
    // A pointer, so that stepping into a section copies nothing.
    const Json* place = &row;
    if (!column.section.empty()) {
        // A section that failed is null and not an object, so all its columns give null cells.
        if (!row.contains(column.section) || !row[column.section].is_object())
            return nullptr;
        place = &row[column.section];
    }
    if (!place->contains(column.key))
        return nullptr;
    const Json& value = (*place)[column.key];
    if (value.is_array()) {
        std::string joined;
        // Codes are joined by spaces, as in "0x01 0x0A", and other lists by semicolons. The items
        // must be strings, since get<std::string> throws on any other type.
        for (const Json& item : value)
            joined += (joined.empty() ? "" : column.key == kSupported ? " " : ";") +
                      item.get<std::string>();
        return joined;
    }
    // With nothing failed this gives an empty text, not null.
    if (column.key == "failed") {
        std::string failed;
        for (const auto& [key, why] : value.items())
            failed += (failed.empty() ? "" : "; ") + key + ": " + why.get<std::string>();
        return failed;
    }
    return value;
}

// The JSON text of a row, indented to stand in the document's list.
std::string RowText(const Json& row)
{
    // With the replace handler, bytes that are not UTF-8 become U+FFFD; by default dump would
    // throw on them, and one camera's odd name would end the whole output.
    std::string text = "    " + row.dump(2, ' ', false, Json::error_handler_t::replace);
    // Each newline becomes five characters, so the search goes on 5 further and does not find the
    // one just written: a newline at 10 is followed by spaces at 11 to 14, and the search resumes
    // at 15. Newlines within values are escaped by dump, so only those of the layout match.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 5))
        text.replace(at, 1, "\n    ");
    return text;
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
            .add_option("--jobs,-j", jobs_,
                        "cameras read at once (1 to 64; default 32: most of a camera's time is "
                        "spent waiting for the end of its list of supported commands)")
            ->check(CLI::Range(1, 64));
    }

    // Searches once, makes a job for each selected camera, lets the workers run them, and writes
    // the rows when they have ended. The selection narrows the jobs only; the reach of each camera
    // is judged against everything the search found.
    void Run(Session& session) override
    {
        const Credentials credentials = credentials_.Read();
        BatchWorkers workers(jobs_);
        workers.Search(session);
        const std::vector<Camera> searched = session.Discovered();
        const std::vector<HostAddress> host = HostAddresses();
        std::vector<BatchJob> jobs;
        for (const Camera& camera : selection_.Apply(session, searched)) {
            BatchJob job;
            job.camera = camera;
            // Pushed in step with `jobs`, so that index i means the same camera in both; RowOf
            // depends on it.
            reaches_.push_back(ReachOfCamera(camera, searched, host));
            // The reach is captured by copy, because later push_backs may move the strings in
            // reaches_. CameraRow must come first: ReadEverything writes into the "failed" object
            // it makes.
            job.work = [reach = reaches_.back()](WorkerCamera& worker, BatchOutcome& outcome) {
                outcome.data = CameraRow(worker.Named(), reach);
                ReadEverything(worker, outcome.data, outcome);
            };
            jobs.push_back(std::move(job));
        }
        BatchKind kind;
        kind.doing = "reading the inventory";
        BatchWorkers::Hooks hooks;
        // Prints what there is when the run is stopped at once. Print moves the rows out of the
        // outcomes it is given, so it gets a copy of this const list. The references captured stay
        // valid, since the hook is handed to workers.Run within this scope.
        hooks.stoppedAtOnce = [&](const std::vector<BatchOutcome>& sofar) {
            Print(session, jobs, std::vector<BatchOutcome>(sofar), workers.Interrupt());
        };
        const ExitStatus status =
            Print(session, jobs, workers.Run(jobs, kind, credentials, hooks), workers.Interrupt());
        // Thrown only after Print has written the rows, so the output is complete even when the
        // command fails. The number comes from incomplete_, which Print has just counted: "3 of 40
        // camera(s) could not be read in full".
        if (status != ExitStatus::Ok)
            throw Failure(status, workers.Interrupt().Stopping()
                                      ? "stopped by " + workers.Interrupt().Cause() +
                                            "; cameras not read have rows saying so."
                                      : std::to_string(incomplete_) + " of " +
                                            std::to_string(jobs.size()) +
                                            " camera(s) could not be read in full; their rows "
                                            "say what failed.");
    }

    bool CoversTheSearch() const override { return selection_.Every(); }

private:
    // The row of job `i` as it ended, taken out of its outcome.
    Json RowOf(const std::vector<BatchJob>& jobs, size_t i, BatchOutcome& outcome) const
    {
        // Only a finished job's own row is used; for any other kind the row is made afresh from
        // the discovery, and sections read before the stop or failure are dropped. The data is
        // moved out, so each outcome can be used for one row only.
        Json row = outcome.kind == BatchOutcome::Done ? std::move(outcome.data)
                                                      : CameraRow(jobs[i].camera, reaches_[i]);
        // The key "all" stands for the camera as a whole, beside the section keys that a finished
        // job may have noted itself.
        if (outcome.kind == BatchOutcome::Failed)
            row["failed"]["all"] = outcome.message;
        if (outcome.kind == BatchOutcome::NotStarted)
            row["failed"]["all"] = "not read: the run was stopped first";
        if (outcome.kind == BatchOutcome::Interrupted)
            row["failed"]["all"] = "not read in full: the run was stopped at once";
        return row;
    }

    // The row of every camera, in the order of the selection, each written
    // as it is made, so that a site's rows are never all held twice.
    // Returns the run's status.
    ExitStatus Print(const Session& session, const std::vector<BatchJob>& jobs,
                     std::vector<BatchOutcome> outcomes, const BatchInterrupt& interrupt)
    {
        const OutputFormat format = output_.Format();
        const std::vector<Column> columns = CsvColumns();
        ExitStatus status = ExitStatus::Ok;
        // Reset here because Print can be called from the hook as well as from Run.
        incomplete_ = 0;
        Report table;
        table.SetTable("cameras", {{"index", "Index"},
                                   {"name", "Name"},
                                   {"model", "Model"},
                                   {"hardwareAddress", "Hardware address"},
                                   {"address", "Address"},
                                   {"reach", "Reach"},
                                   {"clock", "Clock"},
                                   {"failed", "Not read"}});
        // The JSON document is written in pieces: this head, the rows in the loop, and the tail
        // after it.
        if (format == OutputFormat::Json)
            session.Write("{\n  \"cameras\": [");
        if (format == OutputFormat::Csv) {
            std::vector<Json> header;
            for (const Column& column : columns)
                header.push_back(column.name);
            session.Write(CsvLine(header, output_.crlf));
        }
        for (size_t i = 0; i < jobs.size(); ++i) {
            // Outcomes are matched to jobs by index, so there must be one for each job, whether it
            // was started or not.
            const Json row = RowOf(jobs, i, outcomes[i]);
            if (!row["failed"].empty()) {
                ++incomplete_;
                // The first incomplete row decides the status, and later ones only add to the
                // count. Jobs that were not started or were interrupted count as Interrupted
                // instead of using the status in their outcome.
                if (status == ExitStatus::Ok)
                    status = outcomes[i].kind == BatchOutcome::Done ||
                                     outcomes[i].kind == BatchOutcome::Failed
                                 ? outcomes[i].status
                                 : ExitStatus::Interrupted;
            }
            if (format == OutputFormat::Json) {
                // The separator goes before each row, so no comma is left after the last one.
                session.Write((i == 0 ? "\n" : ",\n") + RowText(row));
            } else if (format == OutputFormat::Csv) {
                std::vector<Json> cells;
                for (const Column& column : columns)
                    cells.push_back(Cell(row, column));
                session.Write(CsvLine(cells, output_.crlf));
            } else {
                std::string failed;
                // The table names only what failed, as in "datetime, wireless"; the reasons are in
                // the CSV and JSON rows.
                for (const auto& [key, why] : row["failed"].items())
                    failed += (failed.empty() ? "" : ", ") + key;
                // The clock sits inside a section that may be null or absent. The row is const,
                // and [] on a const object must not be given a missing key, so contains is asked
                // first.
                const Json clock = row.contains(kDatetime) && row[kDatetime].is_object()
                                       ? row[kDatetime]["clock"]
                                       : Json(nullptr);
                table.AddRow({row["index"], row["name"], row["model"], row["hardwareAddress"],
                              row["address"], row["reach"], clock,
                              failed.empty() ? Json(nullptr) : Json(failed)});
            }
        }
        // A stop outweighs whatever status the rows gave, even if all of them are complete.
        if (interrupt.Stopping())
            status = ExitStatus::Interrupted;
        // Without jobs the list closes on the same line, as "[]"; otherwise the bracket gets its
        // own indented line. The two fields after it tell a reader of the document whether the
        // list can be taken as full.
        if (format == OutputFormat::Json)
            session.Write(std::string(jobs.empty() ? "" : "\n  ") + "],\n  \"incomplete\": " +
                          std::to_string(incomplete_) + ",\n  \"interrupted\": " +
                          (interrupt.Stopping() ? "true" : "false") + "\n}\n");
        // The text table is gathered in the loop and printed only here, unlike CSV and JSON, which
        // go out row by row.
        if (format == OutputFormat::Text)
            session.Print(table, format);
        return status;
    }

    BatchSelection selection_;
    CredentialOptions credentials_;
    OutputOptions output_;
    int jobs_ = kInventoryWorkers;
    std::vector<std::string> reaches_;  // each job's camera's, as the search found it
    // Set by Print and read by Run for its failure message.
    size_t incomplete_ = 0;
};

}  // namespace

void AddInventoryCommands(CommandList& list)
{
    list.push_back(std::make_unique<InventoryCommand>());
}
