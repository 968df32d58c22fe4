// A small RFC 4180 reader (quoted cells may hold commas, quotes and line
// ends), and the apostrophe that keeps text from running as a formula.
#include "Csv.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ExitStatus.h"

namespace {

// Parsing goes in two steps: RecordSplitter turns text into records of cells with their starting
// lines, and TableOf checks each record against the header and builds rows keyed by column name.
// ParseCsv joins the two, and ReadCsvFile feeds it a whole file. Writing goes the other way,
// through CsvText, which adds the apostrophe and then the quotes. A reader undoes these in
// reverse: the parser removes the quotes, then FromSpreadsheet the apostrophe. Cells and lines
// here are parallel, so index r means the same record in both.
struct CsvRecords {
    std::vector<std::vector<std::string>> cells;
    std::vector<int> lines;  // the line each record starts on
};

// Splits the text into records of cells, one character at a time; a blank
// line is no record.
class RecordSplitter {
public:
    RecordSplitter(const std::string& text, const std::string& name) : text_(text), name_(name) {}
    CsvRecords Split();

private:
    // The index is passed by reference so that a reader can consume a second character, as for a
    // doubled quote or CR LF.
    void ReadQuoted(size_t& i);
    void ReadPlain(size_t& i);
    void EndCell();
    void EndRecord();
    bool Next(size_t i, char c) const { return i + 1 < text_.size() && text_[i + 1] == c; }

    // Only references are held, so the text and the name must outlive the splitter.
    const std::string& text_;
    const std::string& name_;
    CsvRecords records_;
    std::vector<std::string> record_;
    std::string cell_;
    // cellStarted_ tells an empty cell that exists, after a comma or an opening quote, from no
    // cell at all.
    bool quoted_ = false, cellStarted_ = false;
    int line_ = 1, recordLine_ = 1;
};

CsvRecords RecordSplitter::Split()
{
    for (size_t i = 0; i < text_.size(); ++i) {
        if (quoted_)
            ReadQuoted(i);
        else
            ReadPlain(i);
    }
    if (quoted_)
        throw UsageError(name_ + ": a quoted cell opened on line " + std::to_string(line_) +
                         " never closes");
    // Ends a last record that has no line end. After a final line end there is nothing pending,
    // and this adds nothing.
    EndRecord();
    return records_;
}

// Inside quotes: "" is a quote, a lone " closes, anything else is text.
void RecordSplitter::ReadQuoted(size_t& i)
{
    const char c = text_[i];
    if (c == '"' && Next(i, '"')) {
        cell_ += '"';
        ++i;
    } else if (c == '"') {
        quoted_ = false;
    } else {
        // Adds 1 for a line feed and 0 otherwise, so CR LF inside quotes counts as one line.
        line_ += c == '\n';
        cell_ += c;
    }
}

void RecordSplitter::ReadPlain(size_t& i)
{
    const char c = text_[i];
    // A quote opens a quoted cell only while the cell is empty; in a\"b it is ordinary text.
    if (c == '"' && cell_.empty()) {
        quoted_ = cellStarted_ = true;
    } else if (c == ',') {
        EndCell();
        // Must follow EndCell, which clears the flag. It makes \"a,\" two cells, the second one
        // empty.
        cellStarted_ = true;
    } else if (c == '\n' || c == '\r') {
        if (c == '\r' && Next(i, '\n'))
            ++i;
        EndRecord();
        recordLine_ = ++line_;
    } else {
        cell_ += c;
        cellStarted_ = true;
    }
}

void RecordSplitter::EndCell()
{
    record_.push_back(cell_);
    cell_.clear();
    cellStarted_ = false;
}

void RecordSplitter::EndRecord()
{
    // Once a comma has been seen, record_ is not empty and the last cell is always added, even an
    // empty one.
    if (!(record_.empty() && !cellStarted_ && cell_.empty()))
        EndCell();
    // A line with just a comma is not blank: it makes two empty cells.
    const bool blank = record_.empty() || (record_.size() == 1 && record_[0].empty());
    if (!blank) {
        records_.cells.push_back(record_);
        records_.lines.push_back(recordLine_);
    }
    record_.clear();
}

// The first record names the columns; every other is a row of as many cells.
CsvTable TableOf(const CsvRecords& records, const std::string& name)
{
    if (records.cells.empty())
        throw UsageError(name + ": no header line");
    CsvTable table;
    table.columns = records.cells[0];
    for (size_t r = 1; r < records.cells.size(); ++r) {
        const std::vector<std::string>& cells = records.cells[r];
        if (cells.size() != table.columns.size())
            throw UsageError(name + ": line " + std::to_string(records.lines[r]) + " has " +
                             std::to_string(cells.size()) + " cells, the header " +
                             std::to_string(table.columns.size()));
        std::map<std::string, std::string> row;
        // If the header names a column twice, the later cell replaces the earlier one in the row.
        for (size_t c = 0; c < table.columns.size(); ++c)
            row[table.columns[c]] = cells[c];
        table.rows.push_back(std::move(row));
        table.lines.push_back(records.lines[r]);
    }
    return table;
}

}  // namespace

CsvTable ParseCsv(const std::string& text, const std::string& name)
{
    return TableOf(RecordSplitter(text, name).Split(), name);
}

CsvTable ReadCsvFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    // An empty file leaves the text empty, which TableOf then reports as a missing header line.
    text << in.rdbuf();
    return ParseCsv(text.str(), path);
}

std::string SpreadsheetSafe(const std::string& text)
{
    // The apostrophe is in the list so that the change can be undone: 'x becomes ''x, and
    // FromSpreadsheet takes one off to give 'x again.
    if (text.empty() || std::string("=+-@\t\r'").find(text[0]) == std::string::npos)
        return text;
    return "'" + text;
}

std::string CsvQuoted(const std::string& cell)
{
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    // Each inner quote is doubled, so a\"b is written as \"a\"\"b\".
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvText(const std::string& text)
{
    // The apostrophe goes in before the quotes, so =1,2 becomes \"'=1,2\" and the apostrophe is
    // the first character of the cell once it is parsed.
    return CsvQuoted(SpreadsheetSafe(text));
}

std::string FromSpreadsheet(const std::string& cell)
{
    return !cell.empty() && cell[0] == '\'' ? cell.substr(1) : cell;
}
