// Reads a wireless keys file, refusing what is not NAME=VALUE.
#include "KeysFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>

#include "ExitStatus.h"

namespace {

// Turns lines of NAME=VALUE into a map of secrets, checking each name and length against the
// caller's limits. ReadKeysFile picks the stream, standard input or a file, and Parse reads it
// line by line. The first bad line throws, so a caller gets the whole map or none of it.
std::map<std::string, Secret> Parse(std::istream& in, const std::string& path,
                                    const std::map<std::string, size_t>& limits)
{
    std::map<std::string, Secret> keys;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The line goes into a Secret before anything looks at it. `text` is a view into that
        // Secret and must not outlive this pass.
        const Secret guarded(std::move(line));
        std::string_view text = guarded.Text();
        // Drops the CR of a CRLF line end, which would otherwise become part of the key.
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (text.empty() || text[0] == '#')
            continue;
        const std::string where = path + ", line " + std::to_string(number);
        // The first '=' splits the line, so "passphrase=a=b" has the value "a=b". Spaces around it
        // are kept.
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            throw UsageError(where + ": want NAME=VALUE");
        const std::string name(text.substr(0, equals));
        auto limit = limits.find(name);
        if (limit == limits.end()) {
            std::string known;
            for (const auto& [key, size] : limits)
                known += (known.empty() ? "" : ", ") + key;
            throw UsageError(where + ": '" + name + "' is not a key here (" + known + ")");
        }
        Secret value{std::string(text.substr(equals + 1))};
        if (value.Text().size() > limit->second)
            throw UsageError(where + ": " + name + " is longer than " +
                             std::to_string(limit->second) + " characters");
        // A name given twice keeps its last value.
        keys[name] = std::move(value);
    }
    return keys;
}

}  // namespace

std::map<std::string, Secret> ReadKeysFile(const std::string& path,
                                           const std::map<std::string, size_t>& limits)
{
    if (path == "-")
        return Parse(std::cin, "standard input", limits);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read the keys file " + path + ": " + std::strerror(errno));
    return Parse(in, path, limits);
}
