// Checks of command-line values, made before anything is sent.
#pragma once

#include <CLI/CLI.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

using HardwareAddress = std::array<uint8_t, 6>;

// A camera named on the command line: by hardware address, or by its index
// in this run's search.
struct CameraSelector {
    std::optional<HardwareAddress> mac;
    int index = -1;
    std::string text;  // as given, for messages
};

bool IsDottedIPv4(const std::string& text);
// A dotted IPv4 address whose ones are contiguous from the top.
bool IsSubnetMask(const std::string& text);
std::optional<HardwareAddress> ParseHardwareAddress(const std::string& text);
std::string FormatHardwareAddress(const uint8_t* bytes);
// Throws a usage Failure when `text` is neither an index nor a hardware address.
CameraSelector ParseCameraSelector(const std::string& text);

// CLI11 validators with messages that say what is expected.
CLI::Validator Ipv4Address();
CLI::Validator SubnetMask();
CLI::Validator CameraName();
CLI::Validator TextOfAtMost(size_t characters);
// A hardware address or a search index.
CLI::Validator CameraArgument();
