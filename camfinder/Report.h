// What a command prints: a few fields, a table, or both, rendered as text
// for people, as one JSON document, or as CSV.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

enum class OutputFormat { Text, Json, Csv };

// Text that is safe on a terminal: control characters, bytes that are not
// UTF-8 and backslashes are written as escapes (\t, \x1b, \\).
std::string Printable(const std::string& text);

// A cell of a CSV line: text kept from running as a formula (Csv.h) and
// quoted when it must be, a number as it is, null as nothing.
std::string CsvCell(const Json& value);
// The cells as one CSV line, with its line end.
std::string CsvLine(const std::vector<Json>& cells, bool crlf);

struct ReportField {
    std::string key;  // JSON name
    std::string label;  // text label; empty: JSON only
    Json value;
    std::string text;  // shown instead of the value in text form, when not empty
};

struct ReportColumn {
    std::string key;
    std::string label;
};

class Report {
public:
    // Shown in text form instead of the fields: for commands that did something.
    void SetSentence(std::string sentence) { sentences_ = {std::move(sentence)}; }
    // One more line of those sentences.
    void AddSentence(std::string sentence) { sentences_.push_back(std::move(sentence)); }
    // Callers pass fields of the packed library records as values
    // (+record.field): a reference to a packed field may be misaligned.
    void Add(std::string key, std::string label, Json value);
    // A field whose text form differs from its value: a hidden key is null
    // in JSON but says it is set.
    void AddShown(std::string key, std::string label, Json value, std::string text);
    // A field of the JSON document only.
    void AddData(std::string key, Json value);
    // Replaces the value of the field `key`.
    void Set(const std::string& key, Json value);
    // A table, under `key` in JSON.
    void SetTable(std::string key, std::vector<ReportColumn> columns);
    void AddRow(std::vector<Json> cells);

    // Returns false when `out` could not take it all (a full disk, a closed pipe).
    bool Print(FILE* out, OutputFormat format, bool crlf = false) const;

private:
    void PrintText(FILE* out) const;
    void PrintJson(FILE* out) const;
    void PrintCsv(FILE* out, bool crlf) const;

    std::vector<std::string> sentences_;
    std::vector<ReportField> fields_;
    std::string tableKey_;
    std::vector<ReportColumn> columns_;
    std::vector<std::vector<Json>> rows_;
};
