// Rendering a report as text, JSON or CSV; text from a camera is shown
// with its control characters escaped.
#include "Report.h"

#include <algorithm>

#include "Csv.h"

// Collects what a command has to say as sentences, fields and table rows, then renders it in one
// of three forms. The Add and Set calls only store; Print picks the renderer and reports whether
// the stream took it all. In the text form, string values pass through TextOf and so through
// Printable, while JSON and CSV work from the stored values. The sentences appear in the text form
// only.
std::string Printable(const std::string& text)
{
    std::string shown;
    auto escape = [&](unsigned char byte) {
        static const char hex[] = "0123456789abcdef";
        switch (byte) {
        case '\t': shown += "\\t"; return;
        case '\n': shown += "\\n"; return;
        case '\r': shown += "\\r"; return;
        case '\\': shown += "\\\\"; return;
        default: shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
        }
    };
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f || byte == '\\') {
            escape(byte);
            ++i;
            continue;
        }
        if (byte < 0x80) {
            shown += text[i++];
            continue;
        }
        // A whole UTF-8 sequence stays, unless it is a C1 control character.
        const size_t length = byte >= 0xf0 && byte < 0xf5 ? 4
                              : byte >= 0xe0             ? 3
                              : byte >= 0xc2             ? 2
                                                         : 0;
        // Bytes from 0xf5 up got length 3 above, so they are ruled out here, as is a sequence the
        // end of the text cuts short.
        bool whole = length > 0 && byte < 0xf5 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        // U+0080 to U+009F are encoded as c2 80 to c2 9f. A terminal may obey them: c2 9b can
        // start a control sequence just as ESC [ does.
        const bool control =
            whole && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (!whole || control) {
            // Only the first byte is escaped and the next is judged afresh, so c2 9b comes out as
            // \xc2\x9b.
            escape(byte);
            ++i;
            continue;
        }
        shown += text.substr(i, length);
        i += length;
    }
    return shown;
}

namespace {

std::string TextOf(const Json& value)
{
    // dump() would put a string in JSON quotes, so strings are taken out as they are and escaped
    // for the terminal.
    if (value.is_string())
        return Printable(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? "yes" : "no";
    if (value.is_null())
        return "-";
    return value.dump();
}

void PrintCsvLine(FILE* out, const std::vector<Json>& cells, bool crlf)
{
    std::fputs(CsvLine(cells, crlf).c_str(), out);
}

}  // namespace

std::string CsvCell(const Json& value)
{
    // Numbers are numbers to a spreadsheet; only text could run as a formula.
    if (value.is_string())
        return CsvText(value.get<std::string>());
    // Booleans stay true and false here, not yes and no as in text. An array's dump can hold
    // commas, hence the quoting.
    return value.is_null() ? std::string() : CsvQuoted(value.dump());
}

std::string CsvLine(const std::vector<Json>& cells, bool crlf)
{
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + CsvCell(cells[i]);
    return line + (crlf ? "\r\n" : "\n");  // LF unless asked for RFC 4180's own line end
}

void Report::Add(std::string key, std::string label, Json value)
{
    fields_.push_back({std::move(key), std::move(label), std::move(value), ""});
}

void Report::AddShown(std::string key, std::string label, Json value, std::string text)
{
    fields_.push_back({std::move(key), std::move(label), std::move(value), std::move(text)});
}

void Report::AddData(std::string key, Json value)
{
    fields_.push_back({std::move(key), "", std::move(value), ""});
}

void Report::Set(const std::string& key, Json value)
{
    for (ReportField& field : fields_)
        if (field.key == key)
            field.value = std::move(value);
}

void Report::SetTable(std::string key, std::vector<ReportColumn> columns)
{
    tableKey_ = std::move(key);
    columns_ = std::move(columns);
}

void Report::AddRow(std::vector<Json> cells)
{
    // Cells belong to the columns by position, in the order given to SetTable.
    rows_.push_back(std::move(cells));
}

bool Report::Print(FILE* out, OutputFormat format, bool crlf) const
{
    switch (format) {
    case OutputFormat::Text:
        PrintText(out);
        break;
    case OutputFormat::Json:
        PrintJson(out);
        break;
    case OutputFormat::Csv:
        PrintCsv(out, crlf);
        break;
    }
    // A full disk may show only when the buffer is written out, so the flush comes first; ferror
    // also catches a failure in an earlier write.
    return std::fflush(out) == 0 && !std::ferror(out);
}

void Report::PrintText(FILE* out) const
{
    // Sentences take the place of the fields, but a table still follows them.
    if (!sentences_.empty()) {
        for (const std::string& sentence : sentences_)
            std::fprintf(out, "%s\n", Printable(sentence).c_str());
    } else {
        size_t width = 0;
        for (const ReportField& field : fields_)
            width = std::max(width, field.label.size());
        for (const ReportField& field : fields_) {
            if (field.label.empty())
                continue;
            std::string line = field.label + ":";
            const std::string value = field.text.empty() ? TextOf(field.value) : field.text;
            if (!value.empty())
                line += std::string(width + 3 - line.size(), ' ') + value;
            std::fprintf(out, "%s\n", line.c_str());
        }
    }
    if (columns_.empty())
        return;
    if (!fields_.empty() || !sentences_.empty())
        std::fputs("\n", out);

    std::vector<size_t> widths;
    for (const ReportColumn& column : columns_)
        widths.push_back(column.label.size());
    // Measured on the text as printed, since escaping makes a cell longer.
    for (const auto& row : rows_)
        for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], TextOf(row[i]).size());
    auto printLine = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) {
            std::string cell = cells[i];
            // The last cell is not padded, so lines carry no trailing blanks from it.
            if (i + 1 < cells.size())
                cell.resize(widths[i] + 2, ' ');
            line += cell;
        }
        std::fprintf(out, "%s\n", line.c_str());
    };
    std::vector<std::string> header;
    for (const ReportColumn& column : columns_)
        header.push_back(column.label);
    printLine(header);
    if (rows_.empty())
        std::fputs("(none)\n", out);
    for (const auto& row : rows_) {
        std::vector<std::string> cells;
        for (const Json& cell : row)
            cells.push_back(TextOf(cell));
        printLine(cells);
    }
}

void Report::PrintJson(FILE* out) const
{
    Json document = Json::object();
    for (const ReportField& field : fields_)
        document[field.key] = field.value;
    // A table without rows still gives an empty array, so a reader finds the key either way.
    if (!tableKey_.empty()) {
        Json rows = Json::array();
        for (const auto& row : rows_) {
            Json object = Json::object();
            for (size_t i = 0; i < row.size() && i < columns_.size(); ++i)
                object[columns_[i].key] = row[i];
            rows.push_back(std::move(object));
        }
        document[tableKey_] = std::move(rows);
    }
    // Camera text may not be valid UTF-8, and dump throws on that by default; with replace, bad
    // bytes become U+FFFD.
    std::fprintf(out, "%s\n", document.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

void Report::PrintCsv(FILE* out, bool crlf) const
{
    // One CSV output has one header, so a table leaves the fields out; its header uses the keys,
    // not the labels.
    if (!columns_.empty()) {
        std::vector<Json> header;
        for (const ReportColumn& column : columns_)
            header.push_back(column.key);
        PrintCsvLine(out, header, crlf);
        for (const auto& row : rows_)
            PrintCsvLine(out, row, crlf);
        return;
    }
    PrintCsvLine(out, {"field", "value"}, crlf);
    for (const ReportField& field : fields_)
        PrintCsvLine(out, {field.key, field.value}, crlf);
}
