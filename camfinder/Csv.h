// Reading CSV as camfinder writes it (RFC 4180 quoting, LF or CR LF).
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
