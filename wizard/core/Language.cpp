// Choosing the message catalog from the desktop's locale.
#include "Language.h"

#include <glib.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <filesystem>

namespace fs = std::filesystem;

// Selects the gettext catalog and finds the page texts that match it. UseDesktopLanguage has to
// run first, since CatalogLanguage asks gettext for the header of the chosen catalog and
// HeaderLanguage takes the code from it. That code gives PageTextsFile its file name. Sentence
// works apart from this, filling named places in a text.
void UseDesktopLanguage(const std::string& localeFolder)
{
    std::setlocale(LC_ALL, "");
    bindtextdomain(ORVANE_TEXT_DOMAIN, localeFolder.c_str());
    bind_textdomain_codeset(ORVANE_TEXT_DOMAIN, "UTF-8");
    textdomain(ORVANE_TEXT_DOMAIN);
}

std::string CatalogLanguage()
{
    // The empty text stands for the catalog's header: gettext gives the
    // header of the catalog it chose, or the empty text when it chose none.
    return HeaderLanguage(dgettext(ORVANE_TEXT_DOMAIN, ""));
}

std::string HeaderLanguage(std::string_view header)
{
    constexpr std::string_view kField = "Language:";
    for (size_t start = 0; start < header.size();) {
        size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = header.substr(start, end - start);
        // Moves on before the line is tested, so continue cannot loop forever. After the last line
        // this is past the end, which ends the loop.
        start = end + 1;
        if (line.substr(0, kField.size()) != kField) continue;
        line.remove_prefix(kField.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        // A language code, with region, script or variant: de, pt_BR, sr@latin.
        for (char c : line) {
            // The code becomes part of a file name, so a slash or a dot makes the whole field
            // count as absent.
            if (!g_ascii_isalnum(c) && c != '_' && c != '-' && c != '@') return {};
        }
        return std::string(line);
    }
    return {};
}

std::optional<std::string> PageTextsFile(const std::string& resourcesFolder, const std::string& language)
{
    if (language.empty()) return std::nullopt;
    const fs::path file = fs::path(resourcesFolder) / "locale" / (language + ".js");
    std::error_code error;
    // With the error code given, a folder that cannot be read yields nothing instead of throwing.
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return file.string();
}

std::string Sentence(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        // Without a complete {name} ahead, the rest is copied as it stands, a lone opening brace
        // included.
        if (close == std::string_view::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        // An unknown name keeps its braces in the output.
        if (value != values.end())
            out += value->second;
        else
            out += text.substr(open, close - open + 1);
        // Continues after the brace in the source text, so braces inside an inserted value are not
        // replaced in turn.
        at = close + 1;
    }
    return out;
}

const char* const kNoPageTexts =
    "\"use strict\";\nconst PAGE_TEXTS = { language: \"en\", plural: (n) => Number(n != 1), messages: {} };\n";
