// Where the wizard's pages come from. The web view shows them under a URI
// scheme of the application's own, orvane://wizard/NAME, served from the
// resources folder; nothing else is loaded into it, and only frames whose
// document comes from there see FinderObj.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr const char* kPageScheme = "orvane";

// orvane://wizard/`page`
std::string PageURI(std::string_view page);

// Whether `uri` names one of the wizard's own pages or files.
bool IsOwnPage(std::string_view uri);

// The file in `resourcesFolder` that the own URI `uri` names, or nothing
// for another URI, a path that is not plain (empty, "." or ".." segments,
// encoded slashes or NULs), or one that leads out of the folder.
std::optional<std::string> ResourceFile(const std::string& resourcesFolder, std::string_view uri);

// Why the own URI `uri` could not be served from `resourcesFolder`, for the
// terminal: the folder that is missing, or the file, and the system's
// reason.
std::string WhyNotServed(const std::string& resourcesFolder, std::string_view uri);

// The MIME type the file is served with, from its name.
const char* ContentType(std::string_view path);
