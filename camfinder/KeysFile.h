// Wireless keys for a write, read from a file rather than the command line:
// lines "NAME=VALUE", for instance "passphrase=correct horse".
#pragma once

#include <map>
#include <string>

#include "Credentials.h"

// The keys a file sets, by name; `limits` names the allowed keys with the
// number of characters each can take. "-" reads standard input. Throws a
// usage Failure that names the line but never its value.
std::map<std::string, Secret> ReadKeysFile(const std::string& path,
                                           const std::map<std::string, size_t>& limits);
