// The one record reader, and the two commands every settings record makes:
// one that shows it and one that changes the fields its options name.
#pragma once

#include <string.h>

#include <functional>

#include "Commands.h"
#include "ExitStatus.h"
#include "KeysFile.h"
#include "RecordFields.h"

// A library getter of `Record`, whatever its shape.
template <typename Record> using RecordGetter = std::function<int(QVFFinderHandle, int, Record&)>;

// Getters that fill a settings record and take its size.
template <typename Record>
RecordGetter<Record> Getter(int (*get)(QVFFinderHandle, int, _QVFCamSettings*, uint32_t*))
{
    return [get](QVFFinderHandle finder, int index, Record& record) {
        uint32_t size = sizeof record;
        return get(finder, index, &record.header, &size);
    };
}

template <typename Record>
RecordGetter<Record> Getter(int (*get)(QVFFinderHandle, int, Record*, uint32_t*))
{
    return [get](QVFFinderHandle finder, int index, Record& record) {
        uint32_t size = sizeof record;
        return get(finder, index, &record, &size);
    };
}

template <typename Record> RecordGetter<Record> Getter(int (*get)(QVFFinderHandle, int, Record*))
{
    return [get](QVFFinderHandle finder, int index, Record& record) {
        return get(finder, index, &record);
    };
}

// Where a record comes from: the request as the messages name it, and the getter.
template <typename Record> struct RecordSource {
    Operation operation;
    RecordGetter<Record> get;
};

template <typename Record>
Record ReadRecord(Session& session, const Camera& camera, const RecordSource<Record>& source)
{
    Record record{};
    session.Run(camera, source.operation, [&](QVFFinderHandle finder) {
        return source.get(finder, camera.index, record);
    });
    return record;
}

// The same on a batch worker's handle.
template <typename Record>
Record ReadRecordOn(WorkerCamera& worker, const RecordSource<Record>& source)
{
    Record record{};
    worker.Run(source.operation,
               [&](QVFFinderHandle finder, int index) { return source.get(finder, index, record); });
    return record;
}

template <typename Record> struct ShowRecord {
    std::string name;
    std::string summary;
    RecordSource<Record> source;
    const std::vector<Field<Record>>& fields;
    // Help of --show-keys; empty for a record without secrets.
    std::string showKeysHelp = "";
};

// Reads the record and shows its fields.
template <typename Record> class ShowRecordCommand : public CameraCommand {
public:
    explicit ShowRecordCommand(ShowRecord<Record> spec)
        : CameraCommand(spec.name, spec.summary), spec_(std::move(spec))
    {
    }

protected:
    bool CarriesCredentials() const override { return spec_.source.operation.carriesCredentials; }

    void DefineOptions(CLI::App& command) override
    {
        if (!spec_.showKeysHelp.empty())
            command.add_flag("--show-keys", showKeys_, spec_.showKeysHelp);
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        const Record record = ReadRecord(session, camera, spec_.source);
        Report report;
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        ReportFields(report, spec_.fields, record, showKeys_);
        Print(session, report);
    }

private:
    ShowRecord<Record> spec_;
    bool showKeys_ = false;
};

template <typename Record>
using RecordSetter = int (*)(QVFFinderHandle, int, _QVFCamSettings*, uint32_t, _QVFFinderResult*,
                             int);

template <typename Record> struct ChangeRecord {
    std::string name;
    std::string summary;
    RecordSource<Record> source;
    const std::vector<Field<Record>>& fields;
    std::string doing;  // "changing the wireless settings"
    RecordSetter<Record> set;
    std::string done;  // "wireless settings changed"
    std::string nothingGiven;  // the options to name when none was given
    // Called with the changes before the write, for records whose write
    // says which fields it carries.
    std::function<void(Record&, const std::vector<typename FieldOptions<Record>::Change>&)>
        beforeWrite = nullptr;
    // Options to list first in --help; the others follow in the table's order.
    std::vector<std::string> optionOrder = {};
};

// Reads the record, changes the fields given and writes it back whole.
template <typename Record> class ChangeRecordCommand : public ActionCommand {
public:
    explicit ChangeRecordCommand(ChangeRecord<Record> spec)
        : ActionCommand(spec.name, spec.summary), spec_(std::move(spec)), options_(spec_.fields)
    {
    }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        options_.Define(command, spec_.optionOrder);
        const auto limits = options_.SecretLimits();
        if (limits.empty())
            return;
        std::string lines;
        for (const Field<Record>& field : spec_.fields)
            if (field.Secret())
                lines += (lines.empty() ? "" : ", ") + field.key + "=...";
        keysFile_ = command
                        .add_option("--keys-file", keysPath_,
                                    (limits.size() == 1 ? "a line " : "lines ") + lines +
                                        " (- for standard input)")
                        ->type_name("FILE");
    }

    void Validate() override
    {
        if (!options_.AnyGiven() && !(keysFile_ && keysFile_->count() > 0))
            throw UsageError(spec_.name + ": nothing to change; give " + spec_.nothingGiven);
    }

    void Prepare() override
    {
        if (keysFile_ && keysFile_->count() > 0)
            keys_ = ReadKeysFile(keysPath_, options_.SecretLimits());
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        Record record = ReadRecord(session, camera, spec_.source);
        const auto changes = options_.ApplyTo(record);
        options_.ApplySecrets(record, keys_);
        if (spec_.beforeWrite)
            spec_.beforeWrite(record, changes);
        _QVFFinderResult result =
            session.RunAction(camera, {spec_.doing}, NoWait(),
                              [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                                  return spec_.set(finder, camera.index, &record.header,
                                                   sizeof record, out, 1);
                              });
        explicit_bzero(&record, sizeof record);
        Print(session, DoneReport(camera, spec_.done, result));
    }

private:
    ChangeRecord<Record> spec_;
    FieldOptions<Record> options_;
    CLI::Option* keysFile_ = nullptr;
    std::string keysPath_;
    std::map<std::string, Secret> keys_;
};

template <typename Record> void AddShowCommand(CommandList& list, ShowRecord<Record> spec)
{
    list.push_back(std::make_unique<ShowRecordCommand<Record>>(std::move(spec)));
}

template <typename Record> void AddChangeCommand(CommandList& list, ChangeRecord<Record> spec)
{
    list.push_back(std::make_unique<ChangeRecordCommand<Record>>(std::move(spec)));
}
