// camfinder backup (every record a camera can be read for, as JSON, never
// its password) and restore (those records written back to one camera or
// many, each keeping its own address and name unless asked).
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Batch.h"
#include "CameraSelection.h"
#include "Commands.h"
#include "Completion.h"
#include "NetworkChange.h"
#include "RecordSources.h"

namespace {

// Written into each backup and compared by ReadBackup, which refuses any other number. Raise it
// when the layout changes so that old readers would misread it.
constexpr int kBackupFormat = 1;
// A backup is a few kilobytes; anything far larger is not one.
constexpr std::streamsize kLargestBackup = 1 << 20;

// These keys are the section names in the JSON as well as the look-up keys of a restore. Renaming
// one would make a restore pass over that section in backups already written.
const char* const kNetwork = "network";
const char* const kAdvanced = "advancedNetwork";
const char* const kDatetime = "datetime";
const char* const kWireless = "wireless";
const char* const kSimpleWireless = "simpleWireless";

// The basic settings a backup keeps; name and address go back only when asked.
const std::vector<std::string> kNetworkKeys = {"name", "address", "mask",    "gateway",
                                               "dns1", "dns2",    "webPort", "dhcp"};

// Bits of fieldMask that let a write set every switch and the first texts.
constexpr uint32_t kEveryAdvancedField = 0xF;

// The names of the records, as a restore's line lists them.
std::string RecordName(const std::string& key)
{
    if (key == kNetwork)
        return "network settings";
    if (key == kAdvanced)
        return "advanced network settings";
    if (key == kDatetime)
        return "clock settings";
    if (key == kWireless)
        return "wireless settings";
    return "simple wireless settings";
}

// RunOn gathers the sections one at a time, and a section that cannot be read does not stop the
// others. It lands under "unreadable" with its reason, the JSON is still printed, and only then
// does the command fail. The output can therefore be restored even after a failed exit.
class BackupCommand : public CameraCommand {
public:
    BackupCommand()
        : CameraCommand("backup",
                        "Writes every record the camera can be read for as JSON (never its "
                        "password), for restore.")
    {
    }

protected:
    void DefineOptions(CLI::App& command) override
    {
        command.add_flag("--show-keys", showKeys_,
                         "include the wireless keys and passphrase (without it a restore keeps "
                         "the target's own)");
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        Json records = Json::object();
        Json unreadable = Json::object();
        std::optional<ExitStatus> firstFailure;
        // `source` and `fields` must belong to the same record type; the generic lambda is
        // instantiated once for each of the four.
        auto read = [&](const char* key, auto source, const auto& fields) {
            try {
                // The right side is evaluated first, so a read that throws leaves no empty entry
                // for the key in `records`.
                records[key] = FieldValues(fields, ReadRecord(session, camera, source), showKeys_);
            } catch (const Failure& failure) {
                unreadable[key] = failure.what();
                // The exit status can carry one failure only, and the first is kept; the messages
                // of all of them are in the JSON.
                if (!firstFailure)
                    firstFailure = failure.status();
            }
        };
        // These values come from what the search already brought, so this section needs no further
        // read of the camera.
        Json network = FieldValues(CameraInfoFields(), camera.info);
        records[kNetwork] = Json::object();
        // Copies just the keys a restore can write. The model is left out here and appears only
        // under "camera", as a description.
        for (const std::string& key : kNetworkKeys)
            records[kNetwork][key] = network[key];
        read(kAdvanced, AdvancedNetworkSource(), AdvancedNetworkFields());
        read(kDatetime, DatetimeSource(), DatetimeFields());
        read(kWireless, WirelessSource(), WirelessFields());
        read(kSimpleWireless, SimpleWirelessSource(), SimpleWirelessFields());

        Report report;
        report.AddData("format", kBackupFormat);
        report.AddData("madeAt", LocalTimeText(static_cast<uint32_t>(std::time(nullptr))));
        report.AddData("camera", {{"hardwareAddress", camera.mac},
                                  {"name", camera.name},
                                  {"model", network["model"]},
                                  {"address", network["address"]}});
        report.AddData("records", std::move(records));
        report.AddData("unreadable", std::move(unreadable));
        // A backup is JSON whatever the options say.
        session.Print(report, OutputFormat::Json);
        if (firstFailure)
            throw Failure(*firstFailure,
                          camera.Label() + ": the backup lacks the records listed under "
                                           "\"unreadable\"; the others were written.");
    }

private:
    bool showKeys_ = false;
};

// A backup read back, every value checked before anything is sent.
struct Backup {
    // The sections by key, just as the file had them; a missing key means that record was not
    // saved and is not restored.
    Json records;
    std::string from;  // "camera 00:00:5e:00:53:01 (Door)"
};

// Tries the section's values on a scratch record with the same field table that WriteBack uses
// later. A bad value is thus found while no camera has been written to, instead of halfway through
// a batch. The scratch record is then dropped.
template <typename Record>
void CheckSection(const Backup& backup, const std::string& path, const char* key,
                  const std::vector<Field<Record>>& fields)
{
    // A missing section is fine: the backup may lack records that could not be read.
    if (!backup.records.contains(key))
        return;
    if (!backup.records[key].is_object())
        throw UsageError(path + ": " + key + " is not an object of settings. Nothing was sent");
    Record scratch{};
    const std::string error = PutFieldValues(fields, backup.records[key], scratch);
    if (!error.empty())
        throw UsageError(path + ", " + key + "." + error + ". Nothing was sent");
}

Backup ReadBackup(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read " + path + ": " + std::strerror(errno));
    // One byte more than the limit makes an oversized file visible without reading all of it: a
    // file of 1048576 bytes passes, while one that fills all 1048577 is refused.
    std::string text(static_cast<size_t>(kLargestBackup) + 1, '\0');
    in.read(text.data(), kLargestBackup + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > static_cast<size_t>(kLargestBackup))
        throw UsageError(path + " is larger than any backup camfinder writes. Nothing was sent");
    // With exceptions turned off, a syntax error comes back as a discarded value, so it gets the
    // same message as a file of the wrong kind.
    Json document = Json::parse(text, nullptr, false);
    // The order matters: contains and value are used only once the document is known to be an
    // object. A missing "format" counts as 0 and is refused.
    if (document.is_discarded() || !document.is_object() || !document.contains("records") ||
        !document["records"].is_object() || document.value("format", 0) != kBackupFormat)
        throw UsageError(path + " is not a camera backup that 'camfinder backup' wrote. Nothing "
                                "was sent");
    Backup backup;
    backup.records = document["records"];
    // Optional, since it only serves the wording of the plan; without it `from` stays empty and
    // the plan names no origin.
    if (document.contains("camera") && document["camera"].is_object()) {
        Camera from;
        from.mac = document["camera"].value("hardwareAddress", "");
        from.name = document["camera"].value("name", "");
        backup.from = Printable(from.Label());
    }
    // The network section is checked apart from the others because it is restored through
    // PlanNetworkChange, which takes texts by key, not through a field table.
    if (backup.records.contains(kNetwork)) {
        const Json& network = backup.records[kNetwork];
        if (!network.is_object())
            throw UsageError(path + ": network is not an object of settings. Nothing was sent");
        for (const std::string& key : kNetworkKeys) {
            if (!network.contains(key) || network[key].is_null())
                continue;
            // Brings JSON values into the text form that CheckNetworkValue takes: true becomes
            // "on", a string stays as it is and the number 80 becomes "80". Plan converts in the
            // same way, so what is checked here is what is used there; change both together.
            std::string value = network[key].is_boolean() ? (network[key].get<bool>() ? "on" : "off")
                                : network[key].is_string() ? network[key].get<std::string>()
                                                           : network[key].dump();
            const std::string error = CheckNetworkValue(key, value);
            if (!error.empty())
                throw UsageError(path + ", network." + key + ": " + error + ". Nothing was sent");
        }
    }
    CheckSection(backup, path, kAdvanced, AdvancedNetworkFields());
    CheckSection(backup, path, kDatetime, DatetimeFields());
    CheckSection(backup, path, kWireless, WirelessFields());
    CheckSection(backup, path, kSimpleWireless, SimpleWirelessFields());
    return backup;
}

// Reads the camera's own record, puts the backup's values over it and
// writes it whole.
template <typename Record>
void WriteBack(WorkerCamera& worker, const RecordSource<Record>& source,
               const std::vector<Field<Record>>& fields, const Json& values, const char* doing,
               RecordSetter<Record> set, const std::function<void(Record&)>& adjust = nullptr)
{
    // Starting from the camera's present record means that settings the backup lacks, such as
    // wireless keys left out without --show-keys, keep the camera's own values.
    Record record = ReadRecordOn(worker, source);
    // The returned error text is not needed: ReadBackup has already put the same values through
    // the same fields.
    PutFieldValues(fields, values, record);
    // Runs after the backup's values are in, so what it sets wins over them.
    if (adjust)
        adjust(record);
    const _QVFFinderResult result =
        worker.RunAction({doing}, [&](QVFFinderHandle finder, int index, _QVFFinderResult* out) {
            // The setter gets the address of the header but the size of the whole record, as the
            // header is the record's start.
            return set(finder, index, &record.header, sizeof record, out, 1);
        });
    // The record may hold wireless keys, so it is wiped from the stack. This comes before Wait, so
    // that it happens even if Wait throws.
    explicit_bzero(&record, sizeof record);
    WorkerCamera::Wait(result);
}

// Run checks the selection and the whole file first, then searches, turns each selected camera
// into a BatchJob with Plan, and hands the jobs to RunChanges. Plan only computes; the writing
// sits in the job's `work` function, which is why a dry run can show the same plan without sending
// it.
class RestoreCommand : public Command {
public:
    RestoreCommand()
        : Command("restore",
                  "Writes the records of a backup to one camera or many; each keeps its own "
                  "address and name unless asked.")
    {
    }

    void Define(CLI::App& command) override
    {
        command.add_option("FILE", path_, "a backup that 'camfinder backup' wrote")
            ->required()
            ->check(CompletesFiles("json"));
        selection_.Define(command);
        credentials_.Define(command);
        output_.Define(command, false);
        command.add_flag("--with-name", withName_, "give the cameras the backup's name too");
        command.add_flag("--with-address", withAddress_,
                         "give the camera the backup's address too (one camera only)");
        command.add_flag("--no-commit", noCommit_, "leave the restored settings uncommitted");
        batch_.Define(command);
    }

    void Run(Session& session) override
    {
        selection_.Check(Name());
        // Read before the search starts, so a damaged file is reported without any network
        // traffic.
        const Backup backup = ReadBackup(path_);
        // Giving one address to several cameras would make them collide, so this is refused before
        // the search.
        if (withAddress_ && selection_.Many())
            throw UsageError("restore: --with-address gives one address, so it takes one camera");
        // A dry run writes nothing, so it does not ask for a password either.
        const Credentials credentials = batch_.dryRun ? Credentials{} : credentials_.Read();
        BatchWorkers workers(batch_.Workers(BatchOptions::kDefaultWorkers));
        workers.Search(session);
        std::vector<BatchJob> jobs;
        for (const Camera& camera : selection_.Apply(session, session.Discovered()))
            jobs.push_back(Plan(camera, backup));
        BatchKind kind;
        kind.doing = "restoring the backup";
        kind.done = "restored";
        kind.wouldDo = "would restore";
        kind.countWord = "restored";
        kind.commit = !noCommit_;
        RunChanges(session, workers, output_.Format(), jobs, kind, credentials, batch_.dryRun);
    }

    bool CoversTheSearch() const override { return selection_.Every(); }

private:
    BatchJob Plan(const Camera& camera, const Backup& backup) const
    {
        // Leaving a key out of this map is how a setting stays as it is. Name and address get in
        // only with their options, so by default no camera takes over the identity of the one that
        // was backed up.
        std::map<std::string, std::string> network;
        if (backup.records.contains(kNetwork))
            for (const std::string& key : kNetworkKeys) {
                const Json& value = backup.records[kNetwork].value(key, Json(nullptr));
                if (value.is_null() || (key == "name" && !withName_) ||
                    (key == "address" && !withAddress_))
                    continue;
                network[key] = value.is_boolean() ? (value.get<bool>() ? "on" : "off")
                               : value.is_string() ? value.get<std::string>()
                                                   : value.dump();
            }
        // Works from the information the search found for this camera, so the planned record is
        // particular to it.
        const NetworkChange change = PlanNetworkChange(camera.info, network);
        std::vector<std::string> names;
        if (!change.Empty())
            names.push_back(RecordName(kNetwork));
        // The same order in which RestoreRecords writes. A record counts by being in the backup;
        // it is not compared with what the camera has now.
        for (const char* key : {kAdvanced, kDatetime, kWireless, kSimpleWireless})
            if (backup.records.contains(key))
                names.push_back(RecordName(key));
        BatchJob job;
        job.camera = camera;
        // Joins the names as a sentence would: three of them give "network settings, clock
        // settings and wireless settings", two give just "A and B".
        for (size_t i = 0; i < names.size(); ++i)
            job.plan += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        job.plan += backup.from.empty() ? "" : " from " + backup.from;
        job.planValues = {{"records", names}, {kNetwork, change.values}};
        // Holds only if no network setting is to be changed and the backup has none of the other
        // four sections.
        job.unchanged = names.empty();
        const Json records = backup.records;
        // Captures by value because the function runs after Plan has returned, when its locals are
        // gone.
        job.work = [change, records, names](WorkerCamera& worker, BatchOutcome& outcome) {
            std::vector<std::string> written;
            try {
                if (!change.Empty()) {
                    // The captured change is const inside the lambda, while the setter needs a
                    // record it can point to without const.
                    _QVFCamInfo record = change.record;
                    WorkerCamera::Wait(worker.RunAction(
                        {"restoring the network settings"},
                        [&](QVFFinderHandle finder, int index, _QVFFinderResult* out) {
                            return QVFSetCameraInfo(finder, index, &record.header, sizeof record,
                                                    out, 1);
                        }));
                    // Noted only after Wait has returned, so `written` never lists a record whose
                    // change failed.
                    written.push_back(RecordName(kNetwork));
                }
                // Takes `written` by reference and adds to it step by step, so the handler below
                // still sees what was done before a failure.
                RestoreRecords(worker, records, written);
            } catch (const Failure& failure) {
                std::string done;
                for (const std::string& name : written)
                    done += (done.empty() ? "" : ", ") + name;
                // Keeps the original status and adds how far the restore got. Records already
                // written are not rolled back, so the user has to learn which ones they are.
                throw Failure(failure.status(),
                              std::string(failure.what()) +
                                  (done.empty() ? " Nothing was restored on it."
                                                : " Already restored on it: " + done + "."));
            }
            outcome.data["restored"] = names;
        };
        return job;
    }

    // Writes the sections one after the other, each complete before the next begins. The first
    // failure leaves by exception, and the later sections are then not attempted on this camera.
    static void RestoreRecords(WorkerCamera& worker, const Json& records,
                               std::vector<std::string>& written)
    {
        if (records.contains(kAdvanced)) {
            // The mask is set after the backup's values are in place, since it decides which
            // switches and whether the first text pair are carried. With a narrower mask, some
            // restored values would stay behind.
            WriteBack<_QVFAdvNetwork>(
                worker, AdvancedNetworkSource(), AdvancedNetworkFields(), records[kAdvanced],
                "restoring the advanced network settings", QVFSetAdvNetwork,
                [](_QVFAdvNetwork& settings) { settings.fieldMask = kEveryAdvancedField; });
            written.push_back(RecordName(kAdvanced));
        }
        if (records.contains(kDatetime)) {
            // The backup's clock was right when it was made; the host's is now.
            WriteBack<_QVFDatetime>(worker, DatetimeSource(), DatetimeFields(), records[kDatetime],
                                    "restoring the clock settings", QVFSetCameraDatetime,
                                    [](_QVFDatetime& datetime) {
                                        // Taken when the record is written, not when the job is
                                        // planned, so a long batch does not set later cameras to
                                        // an old time.
                                        datetime.clockTime =
                                            static_cast<uint32_t>(std::time(nullptr));
                                    });
            written.push_back(RecordName(kDatetime));
        }
        if (records.contains(kWireless)) {
            WriteBack<_QVFWirelessSettings>(worker, WirelessSource(), WirelessFields(),
                                            records[kWireless], "restoring the wireless settings",
                                            QVFSetWireless);
            written.push_back(RecordName(kWireless));
        }
        if (records.contains(kSimpleWireless)) {
            WriteBack<_QVFSimpleWireless>(worker, SimpleWirelessSource(), SimpleWirelessFields(),
                                          records[kSimpleWireless],
                                          "restoring the simple wireless settings",
                                          QVFSetSimpleWireless);
            written.push_back(RecordName(kSimpleWireless));
        }
    }

    std::string path_;
    BatchSelection selection_;
    CredentialOptions credentials_;
    OutputOptions output_;
    bool withName_ = false;
    bool withAddress_ = false;
    bool noCommit_ = false;
    BatchOptions batch_;
};

}  // namespace

void AddBackupCommands(CommandList& list)
{
    list.push_back(std::make_unique<BackupCommand>());
    list.push_back(std::make_unique<RestoreCommand>());
}
