// camfinder set-network (one camera, or --range for many) and apply (a CSV
// of changes): the basic settings changed, with the address checks.
#include <arpa/inet.h>

#include <algorithm>
#include <optional>

#include "AddressUse.h"
#include "Batch.h"
#include "CameraSelection.h"
#include "Commands.h"
#include "Csv.h"
#include "RecordFields.h"

namespace {

constexpr int kDefaultWorkers = 8;

// --dry-run, --force and --jobs of the commands that change several cameras.
struct BatchOptions {
    bool dryRun = false;
    bool force = false;
    int jobs = kDefaultWorkers;

    void Define(CLI::App& command, CLI::Option* needed)
    {
        auto* dry = command.add_flag("--dry-run,-n", dryRun,
                                     "show what would change and send nothing");
        auto* workers = command.add_option("--jobs,-j", jobs,
                                           "cameras changed at once (1 to 64; default 8)")
                            ->check(CLI::Range(1, 64));
        if (needed) {
            dry->needs(needed);
            workers->needs(needed);
        }
    }
    int Workers(size_t cameras) const
    {
        return dryRun ? 0 : static_cast<int>(std::min<size_t>(jobs, std::max<size_t>(cameras, 1)));
    }
};

uint32_t AddressValue(const std::string& text)
{
    in_addr address{};
    inet_pton(AF_INET, text.c_str(), &address);
    return ntohl(address.s_addr);
}

std::string AddressText(uint32_t value)
{
    in_addr address{htonl(value)};
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// "192.0.2.100-192.0.2.150"
std::pair<uint32_t, uint32_t> ParseRange(const std::string& text)
{
    const size_t dash = text.find('-');
    const std::string first = text.substr(0, dash);
    const std::string last = dash == std::string::npos ? "" : text.substr(dash + 1);
    if (dash == std::string::npos || !IsDottedIPv4(first) || !IsDottedIPv4(last) ||
        AddressValue(first) > AddressValue(last))
        throw UsageError("--range: '" + text +
                         "' is not a range of addresses like 192.0.2.100-192.0.2.150, the "
                         "first no higher than the last");
    return {AddressValue(first), AddressValue(last)};
}

// The cameras of the search that `texts` name, or all of them.
std::vector<Camera> Named(const std::vector<Camera>& cameras, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return cameras;
    std::vector<Camera> named;
    for (const std::string& text : texts) {
        const CameraSelector selector = ParseCameraSelector(text);
        auto found = std::find_if(cameras.begin(), cameras.end(), [&](const Camera& camera) {
            return selector.mac ? camera.mac == FormatHardwareAddress(selector.mac->data())
                                : camera.index == selector.index;
        });
        if (found == cameras.end())
            throw Failure(ExitStatus::NotFound,
                          "No camera " + text + " answered the search; " +
                              std::to_string(cameras.size()) +
                              " other camera(s) did. 'camfinder search' lists them.");
        named.push_back(*found);
    }
    return named;
}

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
        range_ = command.add_option("--range", rangeText_,
                                    "give each camera the next free address of FIRST-LAST")
                     ->type_name("FIRST-LAST")
                     ->excludes("--ip")
                     ->excludes("--name");
        selection_.Define(command);
        command.get_option("--model")->needs(range_);
        command.get_option("--sort")->needs(range_);
        batch_.Define(command, range_);
    }

    void Validate() override
    {
        if (!fields_.AnyGiven() && range_->count() == 0)
            throw UsageError("set-network: nothing to change; give at least one of --name, --ip, "
                             "--mask, --gateway, --dns1, --dns2, --web-port and --dhcp");
        if (range_->count() > 0)
            range_value_ = ParseRange(rangeText_);
        else if (cameraTexts_.size() != 1)
            throw UsageError("set-network: name one camera, or give --range to renumber several");
    }

    void Run(Session& session) override
    {
        const Credentials credentials = credentials_.Read();
        if (range_->count() > 0)
            return RunRange(session, credentials);
        const Camera camera = session.Resolve(ParseCameraSelector(cameraTexts_[0]), credentials);
        const NetworkChange change = PlanNetworkChange(camera.info, fields_.GivenValues());
        if (fields_.Given("address") && !force_) {
            const std::string address = FieldText(change.record.ipAddress);
            AddressUse use(session.Discovered());
            if (address != FieldText(camera.info.ipAddress))
                use.AskTheLink(session, camera, {address});
            use.Refuse(address, camera);
        }

        _QVFCamInfo record = change.record;
        _QVFFinderResult result =
            session.RunAction(camera, {"changing the network settings"}, noWait_,
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return QVFSetCameraInfo(finder, camera.index, &record.header,
                                                          sizeof record, out, 1);
                              });
        Report report;
        report.SetSentence(camera.Label() + ": network settings changed (" + change.list + ").");
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("action", "Action", Name());
        report.Add("done", "Done", true);
        report.Add("resultValue", "Result value", +result.resultValue);
        report.Add("waitTime", "Wait (ms)", +result.waitTime);
        report.AddData("changed", change.keys);
        ReportFields(report,
                     Pick(CameraInfoFields(), {"name", "address", "mask", "gateway", "dns1",
                                               "dns2", "webPort", "dhcp"}),
                     record);
        output_.Print(session, report);
    }

private:
    void RunRange(Session& session, const Credentials& credentials)
    {
        BatchWorkers workers(batch_.Workers(kDefaultWorkers));
        workers.SearchAlongside(session.Adapters(), [&] { session.Search(); });
        const std::vector<Camera> searched = session.Discovered();
        const std::vector<Camera> cameras = selection_.Apply(Named(searched, cameraTexts_));
        if (cameras.empty())
            throw Failure(ExitStatus::NotFound, std::to_string(searched.size()) +
                                                    " camera(s) answered, none of the model '" +
                                                    selection_.model + "'.");
        AddressUse use(searched);
        std::vector<std::string> range;
        for (uint64_t a = range_value_.first;
             a <= range_value_.second && range.size() < AddressUse::kMostAskedOfTheLink; ++a)
            range.push_back(AddressText(static_cast<uint32_t>(a)));
        use.AskTheLink(session, cameras.front(), range);
        std::vector<BatchJob> jobs;
        uint64_t next = range_value_.first;
        for (const Camera& camera : cameras) {
            BatchJob job;
            job.camera = camera;
            while (next <= range_value_.second &&
                   use.HolderOf(AddressText(static_cast<uint32_t>(next)), camera.mac))
                ++next;
            if (next > range_value_.second) {
                job.refusal = camera.Label() + ": no free address left in " + rangeText_ +
                              "; nothing was sent to it.";
            } else {
                auto values = fields_.GivenValues();
                values["address"] = AddressText(static_cast<uint32_t>(next++));
                use.Claim(values["address"], camera);
                job.change = PlanNetworkChange(camera.info, values);
            }
            jobs.push_back(std::move(job));
        }
        const auto outcomes = batch_.dryRun ? DryRun(jobs) : workers.Run(jobs, credentials);
        ReportBatch(session, output_.Format(), jobs, outcomes, batch_.dryRun);
    }

    FieldOptions<_QVFCamInfo> fields_;
    std::vector<std::string> cameraTexts_;
    CredentialOptions credentials_;
    OutputOptions output_;
    bool noWait_ = false;
    bool force_ = false;
    CLI::Option* range_ = nullptr;
    std::string rangeText_;
    std::pair<uint32_t, uint32_t> range_value_{};
    SelectionOptions selection_;
    BatchOptions batch_;
};

// The CSV column of a field's new value: "newAddress", "newWebPort".
std::string NewColumn(const std::string& key)
{
    return "new" + std::string(1, static_cast<char>(std::toupper(key[0]))) + key.substr(1);
}

// DHCP as search --csv writes it, or as --dhcp takes it.
std::string OnOffText(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (lower == "true" || lower == "yes" || lower == "1")
        return "on";
    if (lower == "false" || lower == "no" || lower == "0")
        return "off";
    return lower;
}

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
        command.add_option("FILE", path_, "the CSV file (- for standard input)")->required();
        credentials_.Define(command);
        output_.Define(command, false);
        command.add_flag("--force", force_,
                         "give addresses even when another camera of the search has them");
        batch_.Define(command, nullptr);
    }

    void Run(Session& session) override
    {
        const std::vector<Row> rows = ReadRows();
        const Credentials credentials = credentials_.Read();
        BatchWorkers workers(batch_.Workers(rows.size()));
        workers.SearchAlongside(session.Adapters(), [&] { session.Search(); });
        const std::vector<Camera> searched = session.Discovered();
        AddressUse use(searched);
        AskTheLinkForNewAddresses(session, searched, rows, use);
        std::vector<BatchJob> jobs;
        for (const Row& row : rows) {
            BatchJob job;
            auto found = std::find_if(searched.begin(), searched.end(),
                                      [&](const Camera& camera) { return camera.mac == row.mac; });
            if (found == searched.end()) {
                job.camera.mac = row.mac;
                job.camera.name = row.name;
                job.refusal = job.camera.Label() + " (line " + std::to_string(row.line) +
                              "): it did not answer the search; nothing was sent to it.";
                job.refusalStatus = ExitStatus::NotFound;
                job.change = PlanNetworkChange(job.camera.info, row.values);
                jobs.push_back(std::move(job));
                continue;
            }
            job.camera = *found;
            job.change = PlanNetworkChange(found->info, row.values);
            auto address = row.values.find("address");
            if (address != row.values.end()) {
                auto holder = use.HolderOf(address->second, found->mac);
                if (holder && !force_)
                    job.refusal = found->Label() + ": " + address->second +
                                  " is already the address of " + *holder +
                                  "; nothing was sent to it (--force gives it anyway).";
                use.Claim(address->second, *found);
            }
            jobs.push_back(std::move(job));
        }
        const auto outcomes = batch_.dryRun ? DryRun(jobs) : workers.Run(jobs, credentials);
        ReportBatch(session, output_.Format(), jobs, outcomes, batch_.dryRun);
    }

private:
    struct Row {
        int line = 0;
        std::string mac;
        std::string name;
        std::map<std::string, std::string> values;  // field key -> new value
    };

    // The new addresses asked of each camera's network, all of a network at once.
    static void AskTheLinkForNewAddresses(const Session& session,
                                          const std::vector<Camera>& searched,
                                          const std::vector<Row>& rows, AddressUse& use)
    {
        std::map<std::string, std::pair<Camera, std::vector<std::string>>> byAdapter;
        for (const Row& row : rows) {
            auto camera = std::find_if(searched.begin(), searched.end(),
                                       [&](const Camera& c) { return c.mac == row.mac; });
            auto address = row.values.find("address");
            if (camera == searched.end() || address == row.values.end())
                continue;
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
        const CsvTable table = path_ == "-" ? ParseCsv(std::string(std::istreambuf_iterator<char>(
                                                                       std::cin),
                                                                   {}),
                                                       "standard input")
                                            : ReadCsvFile(path_);
        if (std::find(table.columns.begin(), table.columns.end(), "hardwareAddress") ==
            table.columns.end())
            throw UsageError(path_ + ": no column hardwareAddress, which names each camera");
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
        for (size_t r = 0; r < table.rows.size(); ++r) {
            Row row;
            row.line = table.lines[r];
            const auto& cells = table.rows[r];
            const auto mac = ParseHardwareAddress(cells.at("hardwareAddress"));
            const std::string where = path_ + " line " + std::to_string(row.line);
            if (!mac)
                throw UsageError(where + ": '" + cells.at("hardwareAddress") +
                                 "' is not a hardware address");
            row.mac = FormatHardwareAddress(mac->data());
            if (cells.count("name"))
                row.name = cells.at("name");
            for (const std::string& key : keys) {
                std::string text = cells.at(NewColumn(key));
                if (text.empty())
                    continue;
                if (key == "dhcp")
                    text = OnOffText(text);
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
    BatchOptions batch_;
};

}  // namespace

void AddNetworkCommands(CommandList& list)
{
    list.push_back(std::make_unique<SetNetworkCommand>());
    list.push_back(std::make_unique<ApplyCommand>());
}
