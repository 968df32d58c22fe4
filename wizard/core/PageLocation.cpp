// Which files the wizard's URI scheme serves, and from where.
#include "PageLocation.h"

#include <glib/gi18n.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Language.h"

namespace fs = std::filesystem;

namespace {

// Maps URIs under one prefix to files in the resources folder. ResourceFile cuts off the prefix
// and any query or fragment, has PlainPath decode and check the rest, then resolves links and
// compares the result with the folder. WhyNotServed repeats these steps more loosely to find a
// reason to report. The slash ending the prefix keeps a longer host name from matching.
constexpr std::string_view kOwnPrefix = "orvane://wizard/";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path with %XX decoded, segment by segment; nothing when a segment
// is empty, "." or "..", or decodes to a slash or a NUL.
std::optional<std::string> PlainPath(std::string_view path)
{
    std::string decoded, segment;
    // Runs one step past the end, so the last segment is checked and added like those before a
    // slash. An empty path or a trailing slash therefore gives nothing.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // Tested after decoding, so %2e%2e is refused just like two plain dots.
            if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
            decoded += (decoded.empty() ? "" : "/") + segment;
            segment.clear();
        } else if (path[i] == '%') {
            // Both digits must lie inside the path: a text ending in %4 is refused without reading
            // beyond it.
            const int high = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(path[i + 2]) : -1;
            if (low < 0) return std::nullopt;
            const char c = static_cast<char>(high * 16 + low);
            if (c == '/' || c == '\0') return std::nullopt;
            segment += c;
            i += 2;
        } else {
            segment += path[i];
        }
    }
    return decoded;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string PageURI(std::string_view page)
{
    return std::string(kOwnPrefix) + std::string(page);
}

bool IsOwnPage(std::string_view uri)
{
    return uri.substr(0, kOwnPrefix.size()) == kOwnPrefix;
}

std::optional<std::string> ResourceFile(const std::string& resourcesFolder, std::string_view uri)
{
    if (!IsOwnPage(uri)) return std::nullopt;
    std::string_view path = uri.substr(kOwnPrefix.size());
    // Cut before decoding, so an encoded %3F stays part of the file name. With neither sign
    // present, the whole path is kept.
    path = path.substr(0, path.find_first_of("?#"));
    const std::optional<std::string> plain = PlainPath(path);
    if (!plain) return std::nullopt;

    // Symbolic links may not lead out of the folder either.
    std::error_code error;
    // The folder is resolved too; otherwise a link in its own path would make every file seem to
    // lie outside it.
    const fs::path root = fs::canonical(resourcesFolder, error);
    if (error) return std::nullopt;
    const fs::path file = fs::canonical(root / *plain, error);
    if (error || !fs::is_regular_file(file, error)) return std::nullopt;
    // Compares whole path components: with the root /a/pages, the file /a/pages-old/x differs at
    // the second name, though a comparison of characters would accept it.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end()) return std::nullopt;
    return file.string();
}

std::string WhyNotServed(const std::string& resourcesFolder, std::string_view uri)
{
    std::error_code error;
    if (!fs::is_directory(resourcesFolder, error)) {
        // The error stays clear when the path exists but is something other than a folder, so that
        // case needs words of its own.
        const std::string reason = error ? error.message() : _("it is not a folder");
        return Sentence(_("the wizard's pages are not in {folder}: {reason}"),
                        {{"folder", resourcesFolder}, {"reason", reason}});
    }
    // A foreign URI becomes an empty path, which PlainPath refuses, and so gets the message below.
    std::string_view path = IsOwnPage(uri) ? uri.substr(kOwnPrefix.size()) : std::string_view();
    path = path.substr(0, path.find_first_of("?#"));
    const std::optional<std::string> plain = PlainPath(path);
    if (!plain) return Sentence(_("{uri} is not one of the wizard's files"), {{"uri", std::string(uri)}});
    const fs::path file = fs::path(resourcesFolder) / *plain;
    const fs::file_status status = fs::status(file, error);
    std::string reason = error ? error.message() : "";
    if (!error && !fs::is_regular_file(status)) reason = _("it is not a file");
    if (!error && fs::is_regular_file(status)) {
        // There and a file: unreadable, or outside the folder by a link.
        FILE* readable = std::fopen(file.c_str(), "rb");
        // errno is read straight after the failed open, before another call can change it.
        reason = readable ? _("it leads out of the wizard's folder") : std::strerror(errno);
        if (readable) std::fclose(readable);
    }
    return Sentence(_("cannot show {uri}: {file}: {reason}"),
                    {{"uri", std::string(uri)}, {"file", file.string()}, {"reason", reason}});
}

const char* ContentType(std::string_view path)
{
    static const struct {
        const char* suffix;
        const char* type;
    } kTypes[] = {
        {".html", "text/html"},    {".css", "text/css"},  {".js", "text/javascript"},
        {".svg", "image/svg+xml"}, {".png", "image/png"}, {".json", "application/json"},
    };
    for (const auto& entry : kTypes) {
        // The match is case-sensitive, so a name ending in .HTML gets the general type at the end.
        if (EndsWith(path, entry.suffix)) return entry.type;
    }
    return "application/octet-stream";
}
