// CSV as camfinder writes and reads it (RFC 4180 quoting, LF or CR LF), with
// text a spreadsheet would run as a formula kept as text.
#pragma once

#include <map>
#include <string>
#include <vector>

// A CSV document with a header line: each row as column name -> cell.
struct CsvTable {
    std::vector<std::string> columns;
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<int> lines;  // the line each row starts on, for messages
};

// Throws a usage Failure naming the line of a malformed document.
CsvTable ParseCsv(const std::string& text, const std::string& name);
CsvTable ReadCsvFile(const std::string& path);

// A spreadsheet runs a cell that starts with = + - @, a tab or a carriage
// return as a formula: such text, and text that starts with an apostrophe,
// is written with an apostrophe before it, which spreadsheets read as "this
// is text".
std::string SpreadsheetSafe(const std::string& text);
// A cell quoted as RFC 4180 asks when it holds a comma, a quote or a line end.
std::string CsvQuoted(const std::string& cell);
// A text cell as camfinder writes it: spreadsheet-safe, and quoted.
std::string CsvText(const std::string& text);
// The text SpreadsheetSafe wrote, as it was: one leading apostrophe goes.
std::string FromSpreadsheet(const std::string& cell);
