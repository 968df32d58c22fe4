// What the wizard knows about its own installation: where its pages and
// its web-process bridge and its message catalogs are, and its version.
// Installed, they sit beside the executable's folder (bin/,
// share/orvane-wizard/, lib/orvane-wizard/, share/locale/), and the build
// tree lays them out the same way.
#pragma once

#include <string>

// The application's id, which also names its icon.
#define ORVANE_APP_ID "org.orvane.Wizard"

struct AppBundle {
    std::string resourcesFolder;
    std::string bridgeFolder;
    std::string localeFolder;
    std::string shortVersion;

    // The bundle of the executable at `executablePath`.
    static AppBundle ForExecutable(const std::string& executablePath);
};

// The version line of the about panel, in the user's language: where no
// catalog applies, "バージョン" and the version.
std::string AboutVersionText(const std::string& shortVersion);
