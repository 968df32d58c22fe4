// New passwords made up for each camera of a site, and the file that keeps
// them: its owner's alone (mode 0600), never one that exists already.
#pragma once

#include <string>
#include <vector>

#include "Credentials.h"

// A password from the system's random source: kRandomPasswordLength
// letters and digits (about 119 bits).
constexpr size_t kRandomPasswordLength = 20;
Secret RandomPassword();

// Refuses, as a usage Failure, a path where the file could not be made
// because something is there already.
void CheckPasswordFileIsNew(const std::string& path);

struct CameraPassword {
    std::string mac;
    std::string name;
    std::string address;
    std::string user;
    const Secret* password;
};

// Creates `path` (mode 0600, refused if it exists) and writes one CSV line
// per camera: hardwareAddress,name,address,user,password; flushed to disk
// before it returns. Throws a Failure when it cannot.
void WritePasswordFile(const std::string& path, const std::vector<CameraPassword>& cameras);
