// One table per library record: each field's report key and label, how its
// value is read from the record and, for fields a command can change, the
// option that sets it, its range and how the option's text goes in.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Credentials.h"
#include "FixedText.h"
#include "Report.h"

// Packed fields are copied, never bound: a reference to one may be misaligned.
template <typename Record, typename T> T LoadField(const Record& record, T Record::*member)
{
    T value;
    std::memcpy(&value, &(record.*member), sizeof value);
    return value;
}

template <typename Record, typename T>
void StoreField(Record& record, T Record::*member, T value)
{
    std::memcpy(&(record.*member), &value, sizeof value);
}

template <typename Record> struct Field {
    std::string key;  // JSON name
    std::string label;  // text label
    std::function<Json(const Record&)> value;

    // A field an option changes: "--ssid"; empty for one only shown.
    std::string option;
    std::string help;
    CLI::Validator check;
    std::string typeName = "TEXT";
    std::function<void(Record&, const std::string&)> put;

    // A secret comes from a keys file under `key` (at most `secretLimit`
    // characters) and is shown only when asked for.
    size_t secretLimit = 0;

    bool Settable() const { return put != nullptr; }
    bool Secret() const { return secretLimit > 0; }

    // The option's name for --help and the change list: "--ssid".
    Field& Option(std::string name, std::string text, CLI::Validator validator = {})
    {
        option = std::move(name);
        help = std::move(text);
        check = std::move(validator);
        return *this;
    }
};

// Builders of the usual kinds of field.
// A field shown as `value` gives it; the other builders add how it is set.
template <typename Record>
Field<Record> ComputedField(std::string key, std::string label,
                            std::function<Json(const Record&)> value)
{
    Field<Record> field;
    field.key = std::move(key);
    field.label = std::move(label);
    field.value = std::move(value);
    return field;
}

template <typename Record, size_t N>
Field<Record> TextField(std::string key, std::string label, char (Record::*member)[N])
{
    Field<Record> field = ComputedField<Record>(std::move(key), std::move(label),
                                                [member](const Record& record) {
                                                    return Json(FieldText(record.*member));
                                                });
    field.put = [member](Record& record, const std::string& text) {
        PutText(record.*member, text);
    };
    return field;
}

template <typename Record, typename T>
Field<Record> NumberField(std::string key, std::string label, T Record::*member)
{
    Field<Record> field = ComputedField<Record>(std::move(key), std::move(label),
                                                [member](const Record& record) {
                                                    return Json(+LoadField(record, member));
                                                });
    field.typeName = "INT";
    field.put = [member](Record& record, const std::string& text) {
        long value = 0;
        CLI::detail::lexical_cast(text, value);
        StoreField(record, member, static_cast<T>(value));
    };
    return field;
}

// A number field an option sets within [low, high].
template <typename Record, typename T>
Field<Record> RangeField(std::string key, std::string label, T Record::*member,
                         const std::string& option, long low, long high)
{
    Field<Record> field = NumberField(std::move(key), std::move(label), member);
    field.Option(option, std::to_string(low) + " to " + std::to_string(high),
                 CLI::Range(low, high));
    return field;
}

// A switch: shown as yes/no, set by "on" or "off".
template <typename Record, typename T>
Field<Record> SwitchField(std::string key, std::string label, T Record::*member)
{
    Field<Record> field = ComputedField<Record>(std::move(key), std::move(label),
                                                [member](const Record& record) {
                                                    return Json(LoadField(record, member) != 0);
                                                });
    field.put = [member](Record& record, const std::string& text) {
        StoreField(record, member, static_cast<T>(text == "on" ? 1 : 0));
    };
    return field;
}

CLI::Validator OnOff();

template <typename Record, size_t N>
Field<Record> SecretField(std::string key, std::string label, char (Record::*member)[N],
                          size_t limit)
{
    Field<Record> field = TextField(std::move(key), std::move(label), member);
    field.secretLimit = limit;
    return field;
}


// The values given for a table's options on one command line.
template <typename Record> class FieldOptions {
public:
    using Fields = std::vector<Field<Record>>;

    explicit FieldOptions(const Fields& fields) : fields_(fields) { }

    // The options in the table's order, or those of `order` first.
    void Define(CLI::App& command, const std::vector<std::string>& order = {})
    {
        for (const std::string& key : order)
            for (const Field<Record>& field : fields_)
                if (field.key == key)
                    Define(command, field);
        for (const Field<Record>& field : fields_)
            if (options_.count(field.key) == 0)
                Define(command, field);
    }

    bool Given(const std::string& key) const
    {
        auto option = options_.find(key);
        return option != options_.end() && option->second->count() > 0;
    }

    bool AnyGiven() const
    {
        for (const auto& entry : options_)
            if (entry.second->count() > 0)
                return true;
        return false;
    }

    const std::string& Text(const std::string& key) const { return texts_.at(key); }

    // Field key -> text of every option given.
    std::map<std::string, std::string> GivenValues() const
    {
        std::map<std::string, std::string> values;
        for (const auto& entry : options_)
            if (entry.second->count() > 0)
                values[entry.first] = texts_.at(entry.first);
        return values;
    }

    // A field the command line changed, with the text it gave.
    struct Change {
        const Field<Record>* field;
        std::string text;
    };

    // Writes the given values into `record`, in the table's order.
    std::vector<Change> ApplyTo(Record& record) const
    {
        std::vector<Change> changes;
        for (const Field<Record>& field : fields_)
            if (Given(field.key)) {
                field.put(record, texts_.at(field.key));
                changes.push_back({&field, texts_.at(field.key)});
            }
        return changes;
    }

    // Writes the secrets a keys file gave.
    void ApplySecrets(Record& record, const std::map<std::string, ::Secret>& keys) const
    {
        for (const Field<Record>& field : fields_) {
            auto key = keys.find(field.key);
            if (field.Secret() && key != keys.end())
                field.put(record, key->second.Text());
        }
    }

    // The names and lengths a keys file may hold for this record.
    std::map<std::string, size_t> SecretLimits() const
    {
        std::map<std::string, size_t> limits;
        for (const Field<Record>& field : fields_)
            if (field.Secret())
                limits[field.key] = field.secretLimit;
        return limits;
    }

private:
    void Define(CLI::App& command, const Field<Record>& field)
    {
        if (field.option.empty() || !field.Settable())
            return;
        options_[field.key] = command.add_option(field.option, texts_[field.key], field.help)
                                  ->type_name(field.typeName)
                                  ->check(field.check);
    }

    const Fields& fields_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, CLI::Option*> options_;
};

// Adds every field of the table to `report`. A secret not asked for is null
// in JSON, says in text that it is set, and has a "<key>_set" beside it.
template <typename Record>
void ReportFields(Report& report, const std::vector<Field<Record>>& fields, const Record& record,
                  bool showSecrets = false)
{
    for (const Field<Record>& field : fields) {
        Json value = field.value(record);
        if (!field.Secret()) {
            report.Add(field.key, field.label, std::move(value));
            continue;
        }
        const bool set = !value.get<std::string>().empty();
        if (set && !showSecrets)
            report.AddShown(field.key, field.label, nullptr, "(set; --show-keys shows it)");
        else
            report.Add(field.key, field.label, std::move(value));
        report.AddData(field.key + "_set", set);
    }
}

// The fields of the table as one JSON object; a secret not asked for is
// null with a "<key>_set" beside it, as in ReportFields.
template <typename Record>
Json FieldValues(const std::vector<Field<Record>>& fields, const Record& record,
                 bool showSecrets = false)
{
    Json values = Json::object();
    for (const Field<Record>& field : fields) {
        Json value = field.value(record);
        if (!field.Secret()) {
            values[field.key] = std::move(value);
            continue;
        }
        const bool set = !value.get<std::string>().empty();
        values[field.key] = showSecrets || !set ? std::move(value) : Json(nullptr);
        values[field.key + "_set"] = set;
    }
    return values;
}

// Writes the settable fields `values` holds (as FieldValues gave them) into
// `record`; a null secret leaves the record's own. Returns what is wrong
// with the first value that does not fit its field, or empty.
template <typename Record>
std::string PutFieldValues(const std::vector<Field<Record>>& fields, const Json& values,
                           Record& record)
{
    for (const Field<Record>& field : fields) {
        if (!field.Settable() || !values.contains(field.key) || values[field.key].is_null())
            continue;
        const Json& value = values[field.key];
        std::string text;
        if (value.is_boolean())
            text = value.get<bool>() ? "on" : "off";
        else if (value.is_number_integer())
            text = value.dump();
        else if (value.is_string())
            text = value.get<std::string>();
        else
            return field.key + ": " + value.dump() + " is not a value of this field";
        const std::string error = field.check(text);
        if (!error.empty())
            return field.key + ": " + error;
        if (field.Secret() && text.size() > field.secretLimit)
            return field.key + ": longer than " + std::to_string(field.secretLimit) +
                   " characters";
        field.put(record, text);
    }
    return "";
}

// A table with one column per field and one row per record.
template <typename Record>
void ReportTable(Report& report, std::string key, const std::vector<Field<Record>>& fields,
                 const std::vector<Record>& records)
{
    std::vector<ReportColumn> columns;
    for (const Field<Record>& field : fields)
        columns.push_back({field.key, field.label});
    report.SetTable(std::move(key), std::move(columns));
    for (const Record& record : records) {
        std::vector<Json> cells;
        for (const Field<Record>& field : fields)
            cells.push_back(field.value(record));
        report.AddRow(std::move(cells));
    }
}
