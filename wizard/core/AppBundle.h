// What the wizard knows about its own installation: where its pages and
// its web-process bridge are, and its version. Installed, they sit beside
// the executable's folder (bin/, share/orvane-wizard/, lib/orvane-wizard/),
// and the build tree lays them out the same way.
#pragma once

#include <string>

// The application's id, which also names its icon.
#define ORVANE_APP_ID "org.orvane.Wizard"

struct AppBundle {
    std::string resourcesFolder;
    std::string bridgeFolder;
    std::string shortVersion;

    // The bundle of the executable at `executablePath`.
    static AppBundle ForExecutable(const std::string& executablePath);
};

// The version line of the about panel.
std::string AboutVersionText(const std::string& shortVersion);
