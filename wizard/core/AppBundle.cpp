// Finding the wizard's pages, bridge, catalogs and version from where it
// is installed or built.
#include "AppBundle.h"

#include <glib.h>
#include <glib/gi18n.h>

#include <filesystem>

namespace fs = std::filesystem;

AppBundle AppBundle::ForExecutable(const std::string& executablePath)
{
    const fs::path bin = fs::path(executablePath).parent_path();
    return {
        (bin / ORVANE_RESOURCES_FROM_BIN).lexically_normal().string(),
        (bin / ORVANE_BRIDGE_FROM_BIN).lexically_normal().string(),
        (bin / ORVANE_LOCALE_FROM_BIN).lexically_normal().string(),
        ORVANE_VERSION,
    };
}

std::string AboutVersionText(const std::string& shortVersion)
{
    // TRANSLATORS: the about panel's version line; %s is the version, such as 1.1.0.
    gchar* text = g_strdup_printf(_("バージョン %s"), shortVersion.c_str());
    std::string line = text;
    g_free(text);
    return line;
}
