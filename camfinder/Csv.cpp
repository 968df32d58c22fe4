// A small RFC 4180 reader (quoted cells may hold commas, quotes and line
// ends), and the apostrophe that keeps text from running as a formula.
#include "Csv.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ExitStatus.h"

CsvTable ParseCsv(const std::string& text, const std::string& name)
{
    std::vector<std::vector<std::string>> records;
    std::vector<int> starts;
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false, cellStarted = false;
    int line = 1, recordLine = 1;
    auto endCell = [&] {
        record.push_back(cell);
        cell.clear();
        cellStarted = false;
    };
    auto endRecord = [&] {
        if (!(record.empty() && !cellStarted && cell.empty()))
            endCell();
        const bool blank = record.empty() || (record.size() == 1 && record[0].empty());
        if (!blank) {
            records.push_back(record);
            starts.push_back(recordLine);
        }
        record.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += '"', ++i;
            else if (c == '"')
                quoted = false;
            else {
                line += c == '\n';
                cell += c;
            }
            continue;
        }
        if (c == '"' && cell.empty()) {
            quoted = cellStarted = true;
        } else if (c == ',') {
            endCell();
            cellStarted = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            endRecord();
            recordLine = ++line;
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted)
        throw UsageError(name + ": a quoted cell opened on line " + std::to_string(line) +
                         " never closes");
    endRecord();
    if (records.empty())
        throw UsageError(name + ": no header line");

    CsvTable table;
    table.columns = records[0];
    for (size_t r = 1; r < records.size(); ++r) {
        if (records[r].size() != table.columns.size())
            throw UsageError(name + ": line " + std::to_string(starts[r]) + " has " +
                             std::to_string(records[r].size()) + " cells, the header " +
                             std::to_string(table.columns.size()));
        std::map<std::string, std::string> row;
        for (size_t c = 0; c < table.columns.size(); ++c)
            row[table.columns[c]] = records[r][c];
        table.rows.push_back(std::move(row));
        table.lines.push_back(starts[r]);
    }
    return table;
}

CsvTable ReadCsvFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    return ParseCsv(text.str(), path);
}

std::string SpreadsheetSafe(const std::string& text)
{
    if (text.empty() || std::string("=+-@\t\r'").find(text[0]) == std::string::npos)
        return text;
    return "'" + text;
}

std::string CsvQuoted(const std::string& cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvText(const std::string& text)
{
    return CsvQuoted(SpreadsheetSafe(text));
}

std::string FromSpreadsheet(const std::string& cell)
{
    return !cell.empty() && cell[0] == '\'' ? cell.substr(1) : cell;
}
