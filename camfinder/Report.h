// What a command prints: a few fields, a table, or both, rendered as text
// for people, as one JSON document, or as CSV.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

enum class OutputFormat { Text, Json, Csv };

struct ReportField {
    std::string key;  // JSON name
    std::string label;  // text label
    Json value;
};

struct ReportColumn {
    std::string key;
    std::string label;
};

class Report {
public:
    // Shown in text form instead of the fields: for commands that did something.
    void SetSentence(std::string sentence) { sentence_ = std::move(sentence); }
    // Callers pass fields of the packed library records as values
    // (+record.field): a reference to a packed field may be misaligned.
    void Add(std::string key, std::string label, Json value);
    // Replaces the value of the field `key`.
    void Set(const std::string& key, Json value);
    // A table, under `key` in JSON.
    void SetTable(std::string key, std::vector<ReportColumn> columns);
    void AddRow(std::vector<Json> cells);

    void Print(FILE* out, OutputFormat format) const;

private:
    void PrintText(FILE* out) const;
    void PrintJson(FILE* out) const;
    void PrintCsv(FILE* out) const;

    std::string sentence_;
    std::vector<ReportField> fields_;
    std::string tableKey_;
    std::vector<ReportColumn> columns_;
    std::vector<std::vector<Json>> rows_;
};
