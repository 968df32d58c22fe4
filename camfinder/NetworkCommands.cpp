// camfinder set-network (one camera, or --range for many) and apply (a CSV
// of changes): the basic settings changed, with the address checks, and
// committed.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>

#include "AddressUse.h"
#include "Batch.h"
#include "CameraSelection.h"
#include "Commands.h"
#include "Completion.h"
#include "Csv.h"
#include "Ipv4.h"
#include "NetworkChange.h"
#include "RecordFields.h"

namespace {

// "192.0.2.100-192.0.2.150"
std::pair<uint32_t, uint32_t> ParseRange(const std::string& text)
{
    // Without a dash, substr(0, npos) is the whole text, so a lone address parses as `first`;
    // `last` stays empty and the text is refused as a range.
    const size_t dash = text.find('-');
    const auto first = ParseIpv4(text.substr(0, dash));
    const auto last =
        dash == std::string::npos ? std::nullopt : ParseIpv4(text.substr(dash + 1));
    // Both ends belong to the range, so FIRST equal to LAST is allowed and offers one address.
    if (!first || !last || *first > *last)
        throw UsageError("--range: '" + text +
                         "' is not a range of addresses like 192.0.2.100-192.0.2.150, the "
                         "first no higher than the last");
    return {*first, *last};
}

// The mask a camera will have: the one given, or its own.
uint32_t MaskAfter(const std::map<std::string, std::string>& values, const _QVFCamInfo& info)
{
    // A mask given in this change wins over the camera's present one, because the new address will
    // be used with the new mask.
    auto given = values.find("mask");
    const std::string text = given != values.end() ? given->second : FieldText(info.subnetMask);
    return ParseIpv4(text).value_or(0xFFFFFFFFu);
}

// Why `values` give the camera an address it cannot have; empty when they do not.
std::string UnusableAddress(const std::map<std::string, std::string>& values,
                            const _QVFCamInfo& info, const std::vector<HostAddress>& host)
{
    auto address = values.find("address");
    if (address == values.end())
        return "";
    // An address that does not parse is judged as 0.0.0.0. The reason found becomes "ADDRESS is
    // REASON", a fragment to which the callers add ", which no camera can have".
    const std::string why =
        WhyNoCameraCanHave(ParseIpv4(address->second).value_or(0), MaskAfter(values, info), host);
    return why.empty() ? "" : address->second + " is " + why;
}

// The basic settings record of `change` sent to the camera; the wait it
// asks for is left to the batch.
void SendNetworkChange(WorkerCamera& camera, const NetworkChange& change, BatchOutcome& outcome)
{
    // The library takes a pointer to the record's header and the size of the whole record.
    // `change` is const here, so a local copy is what gets pointed into.
    _QVFCamInfo record = change.record;
    const _QVFFinderResult result =
        camera.RunAction({"changing the network settings"},
                         [&](QVFFinderHandle finder, int index, _QVFFinderResult* out) {
                             return QVFSetCameraInfo(finder, index, &record.header, sizeof record,
                                                     out, 1);
                         });
    // The single-camera path hands noWait_ to RunAction for the wait; here the time goes into the
    // outcome instead, and also into its data for the report.
    outcome.wait = std::chrono::milliseconds(result.waitTime);
    outcome.data["waitTime"] = +result.waitTime;
}

// The wording and commit choice that --range and apply share. Both pass !noCommit_, so a batch
// commits unless told otherwise, whereas set-network for one camera commits only with --commit.
BatchKind NetworkBatch(bool commit)
{
    BatchKind kind;
    kind.doing = "changing the network settings";
    kind.done = "changed";
    kind.wouldDo = "would change";
    kind.countWord = "changed";
    kind.commit = commit;
    return kind;
}

// Packs one camera's planned change for RunChanges. A plan without keys is marked unchanged, which
// is how a camera that already has every value is told apart from one with work to do.
BatchJob NetworkJob(const Camera& camera, const NetworkChange& change)
{
    BatchJob job;
    job.camera = camera;
    job.plan = change.list;
    job.planValues = change.values;
    job.unchanged = change.Empty();
    // `change` is captured by value because callers pass a temporary from PlanNetworkChange, which
    // is gone long before a worker runs the job.
    job.work = [change](WorkerCamera& worker, BatchOutcome& outcome) {
        SendNetworkChange(worker, change, outcome);
    };
    return job;
}

// Two commands in one: without --range it changes one camera directly through the session, and
// with it Run hands over to RunRange, which plans a job per camera and sends them as a batch.
// Validate settles which form is meant and fills rangeValue_, so it has to run before Run.
class SetNetworkCommand : public Command {
public:
    SetNetworkCommand()
        : Command("set-network",
                  "Changes the camera's name, addresses, web port or DHCP use; with --range, "
                  "renumbers many cameras."),
          fields_(CameraInfoFields())
    {
    }

    void Define(CLI::App& command) override
    {
        command
            .add_option("CAMERA", cameraTexts_,
                        "hardware address (like 00:00:5e:00:53:01) or index in the search; "
                        "with --range any number, or none for every camera")
            ->check(CameraArgument());
        credentials_.Define(command);
        output_.Define(command, false);
        command.add_flag("--no-wait", noWait_,
                         "return at once instead of waiting the time the camera asks for");
        fields_.Define(command);
        command.add_flag("--force", force_,
                         "give the address even when another camera of the search has it");
        // excludes() looks options up by name, so fields_.Define must already have added --ip and
        // --name. Both are barred because one address or one name cannot be given to many cameras.
        // The pointer is kept, as Validate, Run and CoversTheSearch count it to tell the two forms
        // apart.
        range_ = command.add_option("--range", rangeText_,
                                    "give each camera the next free address of FIRST-LAST")
                     ->type_name("FIRST-LAST")
                     ->excludes("--ip")
                     ->excludes("--name");
        auto* commit = command.add_flag("--commit", commit_,
                                        "commit the change, so that the camera keeps it");
        auto* noCommit = command.add_flag("--no-commit", noCommit_,
                                          "with --range: leave the changes uncommitted");
        // The two forms have opposite defaults, so each gets only the flag that departs from its
        // own: --commit without --range, --no-commit with it.
        commit->excludes(range_);
        noCommit->needs(range_);
        selection_.Define(command);
        // get_option throws for an option that does not exist yet, so these two lines must stay
        // after selection_.Define.
        command.get_option("--model")->needs(range_);
        command.get_option("--sort")->needs(range_);
        batch_.Define(command, range_);
    }

    void Validate() override
    {
        // --range alone is enough, since the new addresses are themselves a change; field options
        // given with it, such as --mask, apply to each camera chosen.
        if (!fields_.AnyGiven() && range_->count() == 0)
            throw UsageError("set-network: nothing to change; give at least one of --name, --ip, "
                             "--mask, --gateway, --dns1, --dns2, --web-port and --dhcp");
        // Parsed here so that a malformed range is refused before any search. Without --range
        // exactly one camera must be named, which lets Run read cameraTexts_[0] unchecked.
        if (range_->count() > 0)
            rangeValue_ = ParseRange(rangeText_);
        else if (cameraTexts_.size() != 1)
            throw UsageError("set-network: name one camera, or give --range to renumber several");
    }

    void Run(Session& session) override
    {
        if (range_->count() > 0)
            return RunRange(session);
        const Credentials credentials = credentials_.Read();
        const Camera camera = session.Resolve(ParseCameraSelector(cameraTexts_[0]), credentials);
        const auto values = fields_.GivenValues();
        // Judged with the mask the camera will have after the change, and before the change is
        // planned or sent.
        const std::string unusable = UnusableAddress(values, camera.info, HostAddresses());
        if (!unusable.empty())
            throw UsageError(camera.Label() + ": " + unusable +
                             ", which no camera can have. Nothing was sent");
        const NetworkChange change = PlanNetworkChange(camera.info, values);
        // The check for other holders is skipped with --force, and also when the plan is empty, as
        // nothing would be sent then.
        if (fields_.Given("address") && !force_ && !change.Empty()) {
            const std::string address = FieldText(change.record.ipAddress);
            AddressUse use(session.Discovered());
            // The camera itself would answer for the address it has now, so the link is asked only
            // about a different one. Refuse still runs in both cases, against what the search
            // found.
            if (address != FieldText(camera.info.ipAddress))
                use.AskTheLink(session, camera, {address});
            use.Refuse(address, camera);
        }

        // A copy that serves twice: it is what the library is pointed at, and what the report's
        // fields are read from below. `result` starts zeroed, so an empty plan reports 0 for the
        // result value and the wait.
        _QVFCamInfo record = change.record;
        _QVFFinderResult result{};
        if (!change.Empty())
            result = session.RunAction(camera, {"changing the network settings"}, noWait_,
                                       [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                           return QVFSetCameraInfo(finder, camera.index,
                                                                   &record.header, sizeof record,
                                                                   out, 1);
                                       });
        // Runs after the change, and even when the plan was empty. Repeating a command with
        // --commit added therefore commits settings an earlier run sent without it.
        if (commit_)
            session.RunAction(camera, {"committing the settings"}, noWait_,
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFCommitSettings(finder, camera.index, out, 1);
                              });
        Report report;
        // Used only when something was changed. The hint quotes the camera as it was typed, so for
        // CAMERA 3 it suggests 'camfinder commit 3'.
        const std::string kept =
            commit_ ? ", and committed"
                    : "; the camera keeps it only once committed ('camfinder commit " +
                          cameraTexts_[0] + "', or --commit)";
        if (change.Empty())
            report.SetSentence(camera.Label() + ": nothing to change: it already has these " +
                               "settings, so none were sent" +
                               (commit_ ? "; settings committed." : "."));
        else
            report.SetSentence(camera.Label() + ": network settings changed (" + change.list +
                               ")" + kept + ".");
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("action", "Action", Name());
        report.Add("done", "Done", true);
        report.Add("resultValue", "Result value", +result.resultValue);
        report.Add("waitTime", "Wait (ms)", +result.waitTime);
        report.AddData("changed", change.keys);
        report.AddData("committed", commit_);
        // These values come from the record that was planned, not from a new search; with nothing
        // to change they are the camera's present settings.
        ReportFields(report,
                     Pick(CameraInfoFields(), {"name", "address", "mask", "gateway", "dns1",
                                               "dns2", "webPort", "dhcp"}),
                     record);
        output_.Print(session, report);
    }

    // True only for --range with no camera named, the form that works on whatever the search
    // finds.
    bool CoversTheSearch() const override { return range_->count() > 0 && cameraTexts_.empty(); }

private:
    // Searches, narrows the result to the chosen cameras, then walks the range once, pairing
    // cameras with addresses in the order of `cameras`. No change is sent until each camera has an
    // address, so a range that is too short changes none of them.
    void RunRange(Session& session)
    {
        // A dry run sends nothing, so it needs no password.
        const Credentials credentials = batch_.dryRun ? Credentials{} : credentials_.Read();
        // The number of cameras is not known before the search, so the default count is asked for;
        // apply can pass its number of rows instead.
        BatchWorkers workers(batch_.Workers(BatchOptions::kDefaultWorkers));
        workers.Search(session);
        const std::vector<Camera> searched = session.Discovered();
        BatchSelection chosen;
        chosen.named = cameraTexts_;
        chosen.selection = selection_;
        const std::vector<Camera> cameras = chosen.Apply(session, searched);

        const std::vector<HostAddress> host = HostAddresses();
        // Built from all cameras found, not just the chosen ones, so that an address held by a
        // camera left out of the selection still counts.
        AddressUse use(searched);
        const auto values = fields_.GivenValues();
        std::vector<BatchJob> jobs;
        uint64_t next = rangeValue_.first, asked = rangeValue_.first;
        size_t passedOver = 0, unusable = 0;
        for (const Camera& camera : cameras) {
            const uint32_t mask = MaskAfter(values, camera.info);
            std::optional<std::string> address;
            // The increment also runs after an address is found, so the next camera starts one
            // past it. With .100 held and .101 free, the first camera gets .101 and the second
            // begins at .102. `next` never goes back, so no address is handed out twice.
            for (; next <= rangeValue_.second && !address; ++next) {
                // The earlier questions are used up, so the next group is asked about in one go
                // rather than one address at a time.
                if (next == asked)
                    asked = AskTheLinkFrom(session, camera, mask, host, use, next);
                const std::string text = Ipv4Text(static_cast<uint32_t>(next));
                // Depends on this camera's mask, so the same number can be unusable for one camera
                // and fine for another. It is counted apart from held addresses, for the message
                // below.
                if (!WhyNoCameraCanHave(static_cast<uint32_t>(next), mask, host).empty()) {
                    ++unusable;
                    continue;
                }
                // One another camera's mask passed over is asked now.
                if (!use.Asked(text))
                    use.AskTheLink(session, camera, {text});
                if (use.Taken(text, camera.mac))
                    ++passedOver;
                else
                    address = text;
            }
            // The range is used up. Later cameras would find nothing either, and the shortfall
            // shows as fewer jobs than cameras.
            if (!address)
                break;
            // A copy for each camera, so that its address does not stay in the values shared by
            // all. With "address" present, PlanNetworkChange also turns DHCP off unless --dhcp was
            // given.
            auto cameraValues = values;
            cameraValues["address"] = *address;
            // Recorded at once, before the next camera is looked at, so that `use` knows of
            // addresses promised in this run as well as those found.
            use.Claim(*address, camera);
            jobs.push_back(NetworkJob(camera, PlanNetworkChange(camera.info, cameraValues)));
        }
        // For .100-.102 with .101 held and three cameras, two get .100 and .102, the third finds
        // `next` past the end, and the message says 2 of 3, 1 missing, 1 held, 0 unusable.
        if (jobs.size() < cameras.size())
            throw Failure(ExitStatus::NoFreeAddress,
                          "--range " + rangeText_ + " has addresses for " +
                              std::to_string(jobs.size()) + " of the " +
                              std::to_string(cameras.size()) + " camera(s) chosen: " +
                              std::to_string(cameras.size() - jobs.size()) +
                              " address(es) missing (" + std::to_string(passedOver) +
                              " held by a camera or a host, " + std::to_string(unusable) +
                              " no camera can have). Nothing was sent; give a longer range, or "
                              "fewer cameras");
        RunChanges(session, workers, output_.Format(), jobs, NetworkBatch(!noCommit_),
                   credentials, batch_.dryRun);
    }

    // Asks the link about the next addresses of the range from `from` that
    // a camera with the mask `mask` can have (the link cannot be asked about
    // the others); returns the first address it did not come to.
    uint64_t AskTheLinkFrom(Session& session, const Camera& camera, uint32_t mask,
                            const std::vector<HostAddress>& host, AddressUse& use,
                            uint64_t from) const
    {
        std::vector<std::string> chunk;
        uint64_t end = from;
        // Unusable addresses move `end` on without filling the chunk, so more of the range can be
        // covered than is asked about. Were the limit 3 and .101 unusable, from .100 the chunk
        // would hold .100, .102 and .103, and .104 would be returned.
        for (; end <= rangeValue_.second && chunk.size() < AddressUse::kMostAskedOfTheLink; ++end)
            if (WhyNoCameraCanHave(static_cast<uint32_t>(end), mask, host).empty())
                chunk.push_back(Ipv4Text(static_cast<uint32_t>(end)));
        use.AskTheLink(session, camera, chunk);
        return end;
    }

    FieldOptions<_QVFCamInfo> fields_;
    std::vector<std::string> cameraTexts_;
    CredentialOptions credentials_;
    OutputOptions output_;
    bool noWait_ = false;
    bool force_ = false;
    bool commit_ = false;
    bool noCommit_ = false;
    // Owned by the CLI::App; set in Define and only looked at here.
    CLI::Option* range_ = nullptr;
    std::string rangeText_;
    // First and last address, both included, as numbers in the order ParseIpv4 gives them. Filled
    // by Validate only when --range is given.
    std::pair<uint32_t, uint32_t> rangeValue_{};
    SelectionOptions selection_;
    BatchOptions batch_;
};

// The CSV column of a field's new value: "newAddress", "newWebPort".
std::string NewColumn(const std::string& key)
{
    // "webPort" becomes "newWebPort". The key must not be empty, as its first letter is taken off
    // and raised.
    return "new" + std::string(1, static_cast<char>(std::toupper(key[0]))) + key.substr(1);
}

// DHCP as search --csv writes it, or as --dhcp takes it.
std::string OnOffText(const std::string& text)
{
    // "TRUE", "Yes" and "1" all become "on". Anything else is returned in lower case, so that the
    // field's own check can accept "on" and "off" or report the rest.
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (lower == "true" || lower == "yes" || lower == "1")
        return "on";
    if (lower == "false" || lower == "no" || lower == "0")
        return "off";
    return lower;
}

// Turns a CSV into one job per row. The file is checked in full first, then compared with a
// search, and only then are jobs made and run. Mistakes in the file stop the whole command, while
// a camera that is missing or an address already held refuses just its own row.
class ApplyCommand : public Command {
public:
    ApplyCommand()
        : Command("apply",
                  "Applies per-camera changes from a CSV keyed by hardware address (search --csv "
                  "with columns newName, newAddress, ...).")
    {
    }

    void Define(CLI::App& command) override
    {
        command.add_option("FILE", path_, "the CSV file (- for standard input)")
            ->required()
            ->check(CompletesFiles("csv"));
        credentials_.Define(command);
        output_.Define(command, false);
        command.add_flag("--force", force_,
                         "give addresses even when another camera of the search has them");
        command.add_flag("--no-commit", noCommit_, "leave the changes uncommitted");
        batch_.Define(command);
    }

    void Run(Session& session) override
    {
        // Read before the password and the search, so that a mistake in the file shows up at once.
        const std::vector<Row> rows = ReadRows();
        // A dry run sends nothing, so it needs no password.
        const Credentials credentials = batch_.dryRun ? Credentials{} : credentials_.Read();
        BatchWorkers workers(batch_.Workers(rows.size()));
        workers.Search(session);
        const std::vector<Camera> searched = session.Discovered();
        // Needs the search, because a row without newMask is judged with the camera's own mask. It
        // throws, so it comes before the link is asked anything.
        RefuseUnusableAddresses(searched, rows);
        AddressUse use(searched);
        AskTheLinkForNewAddresses(session, searched, rows, use);
        std::vector<BatchJob> jobs;
        for (const Row& row : rows) {
            auto found = std::find_if(searched.begin(), searched.end(),
                                      [&](const Camera& camera) { return camera.mac == row.mac; });
            // The row still becomes a job, carrying a refusal, so that the camera appears in the
            // results instead of being dropped silently. Its plan is made against a default
            // record, as its real settings are unknown.
            if (found == searched.end()) {
                BatchJob job;
                job.camera.mac = row.mac;
                job.camera.name = row.name;
                const NetworkChange change = PlanNetworkChange(job.camera.info, row.values);
                job.plan = change.list;
                job.planValues = change.values;
                // Built for its text and status and not thrown, so the other rows go on.
                const Failure missing = session.NotAmongTheFound(
                    job.camera.Label() + " (line " + std::to_string(row.line) +
                    "): it did not answer the search; nothing was sent to it.");
                job.refusal = missing.what();
                job.refusalStatus = missing.status();
                jobs.push_back(std::move(job));
                continue;
            }
            BatchJob job = NetworkJob(*found, PlanNetworkChange(found->info, row.values));
            auto address = row.values.find("address");
            // A row whose camera already has every value sends nothing, so it neither needs the
            // check nor claims the address.
            if (address != row.values.end() && !job.unchanged) {
                // Looked up before the claim below, so a row is judged against the search, the
                // link and earlier rows, not against itself. --force ignores the answer but the
                // claim is still made, with the line number to name it by.
                auto taken = use.Taken(address->second, found->mac);
                if (taken && !force_)
                    job.refusal = found->Label() + " (line " + std::to_string(row.line) +
                                  "): " + address->second + " " + *taken +
                                  "; nothing was sent to it (--force gives it anyway).";
                use.Claim(address->second, *found, "line " + std::to_string(row.line));
            }
            jobs.push_back(std::move(job));
        }
        RunChanges(session, workers, output_.Format(), jobs, NetworkBatch(!noCommit_),
                   credentials, batch_.dryRun);
    }

private:
    struct Row {
        int line = 0;
        // In the form FormatHardwareAddress writes, so that it can be compared with Camera::mac as
        // plain text.
        std::string mac;
        // From the optional "name" column; it only labels a camera that did not answer, and is no
        // new value.
        std::string name;
        std::map<std::string, std::string> values;  // field key -> new value
    };

    // Addresses no camera can have, for the mask it is to have, refuse the
    // file before anything is sent.
    void RefuseUnusableAddresses(const std::vector<Camera>& searched,
                                 const std::vector<Row>& rows) const
    {
        const std::vector<HostAddress> host = HostAddresses();
        // Gathered over all rows, so that one run shows each bad address with its line, instead of
        // one per attempt.
        std::string errors;
        for (const Row& row : rows) {
            auto camera = std::find_if(searched.begin(), searched.end(),
                                       [&](const Camera& c) { return c.mac == row.mac; });
            // A camera that did not answer is refused anyway; its mask is the one given.
            const _QVFCamInfo info = camera != searched.end() ? camera->info : _QVFCamInfo{};
            const std::string why = UnusableAddress(row.values, info, host);
            if (!why.empty())
                errors += (errors.empty() ? "" : "; ") + std::string("line ") +
                          std::to_string(row.line) + ", newAddress: " + why;
        }
        if (!errors.empty())
            throw UsageError(path_ + ": " + errors + ", which no camera can have. Nothing was sent");
    }

    // The new addresses asked of each camera's network, all of a network at once.
    static void AskTheLinkForNewAddresses(const Session& session,
                                          const std::vector<Camera>& searched,
                                          const std::vector<Row>& rows, AddressUse& use)
    {
        // Adapter -> the camera to ask through, and the addresses to ask about.
        std::map<std::string, std::pair<Camera, std::vector<std::string>>> byAdapter;
        for (const Row& row : rows) {
            auto camera = std::find_if(searched.begin(), searched.end(),
                                       [&](const Camera& c) { return c.mac == row.mac; });
            auto address = row.values.find("address");
            // Rows for cameras that did not answer have no known adapter, and rows without a new
            // address have nothing to ask.
            if (camera == searched.end() || address == row.values.end())
                continue;
            // try_emplace keeps an entry that exists, so the first camera seen on an adapter
            // stands for it and later rows only add their addresses.
            auto& group = byAdapter.try_emplace(camera->adapter, *camera, std::vector<std::string>{})
                              .first->second;
            group.second.push_back(address->second);
        }
        for (auto& [adapter, group] : byAdapter)
            use.AskTheLink(session, group.first, group.second);
    }

    // Every row checked before anything is sent.
    std::vector<Row> ReadRows() const
    {
        const CsvTable table =
            path_ == "-"
                ? ParseCsv(std::string(std::istreambuf_iterator<char>(std::cin), {}),
                           "standard input")
                : ReadCsvFile(path_);
        if (std::find(table.columns.begin(), table.columns.end(), "hardwareAddress") ==
            table.columns.end())
            throw UsageError(path_ + ": no column hardwareAddress, which names each camera");
        // Taken from the field table, so other columns are ignored and a file from search --csv
        // can keep the ones it came with.
        std::vector<std::string> keys;
        for (const Field<_QVFCamInfo>& field : CameraInfoFields())
            if (field.Settable() && !field.option.empty() &&
                std::find(table.columns.begin(), table.columns.end(), NewColumn(field.key)) !=
                    table.columns.end())
                keys.push_back(field.key);
        if (keys.empty())
            throw UsageError(path_ + ": no column of new values (newName, newAddress, newMask, "
                                     "newGateway, newDns1, newDns2, newWebPort, newDhcp)");
        std::vector<Row> rows;
        std::map<std::string, int> lineOf;  // hardware address -> its first line
        // Rows and line numbers are parallel lists. A file with a header alone passes and gives no
        // rows.
        for (size_t r = 0; r < table.rows.size(); ++r) {
            Row row;
            row.line = table.lines[r];
            // What search --csv kept from running as a formula comes back as it was.
            auto cell = [&](const std::string& column) {
                return FromSpreadsheet(table.rows[r].at(column));
            };
            const std::string where = path_ + " line " + std::to_string(row.line);
            const auto mac = ParseHardwareAddress(cell("hardwareAddress"));
            if (!mac)
                throw UsageError(where + ": '" + cell("hardwareAddress") +
                                 "' is not a hardware address");
            // Written back in one fixed form, so that two spellings of one address count as the
            // same camera both in lineOf and against the search.
            row.mac = FormatHardwareAddress(mac->data());
            // Two lines for one camera would send it two changes at once.
            const auto [first, isNew] = lineOf.emplace(row.mac, row.line);
            if (!isNew)
                throw UsageError(path_ + ": lines " + std::to_string(first->second) + " and " +
                                 std::to_string(row.line) + " are both for the camera " +
                                 row.mac + "; give each camera one line. Nothing was sent");
            // The column is optional, and at() inside `cell` would throw if it were absent.
            if (table.rows[r].count("name"))
                row.name = cell("name");
            for (const std::string& key : keys) {
                std::string text = cell(NewColumn(key));
                // An empty cell leaves the setting alone, so one file can change the address of
                // one camera and the port of another.
                if (text.empty())
                    continue;
                // Must come before the check, which judges the text as the --dhcp option takes it.
                if (key == "dhcp")
                    text = OnOffText(text);
                // Takes `text` by reference and may rewrite it, so the value is stored only after
                // the check.
                const std::string error = CheckNetworkValue(key, text);
                if (!error.empty())
                    throw UsageError(where + ", " + NewColumn(key) + ": " + error);
                row.values[key] = text;
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::string path_;
    CredentialOptions credentials_;
    OutputOptions output_;
    bool force_ = false;
    bool noCommit_ = false;
    BatchOptions batch_;
};

}  // namespace

// Both classes are local to this file, so this is how the rest of the program gets them. The list
// owns the commands.
void AddNetworkCommands(CommandList& list)
{
    list.push_back(std::make_unique<SetNetworkCommand>());
    list.push_back(std::make_unique<ApplyCommand>());
}
