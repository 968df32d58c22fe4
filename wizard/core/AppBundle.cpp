#include "AppBundle.h"

#include <filesystem>

namespace fs = std::filesystem;

AppBundle AppBundle::ForExecutable(const std::string& executablePath)
{
    const fs::path bin = fs::path(executablePath).parent_path();
    return {
        (bin / ORVANE_RESOURCES_FROM_BIN).lexically_normal().string(),
        (bin / ORVANE_BRIDGE_FROM_BIN).lexically_normal().string(),
        ORVANE_VERSION,
    };
}

std::string AboutVersionText(const std::string& shortVersion)
{
    return "バージョン " + shortVersion;
}
