// IPv4 addresses as the cameras and the host's adapters give them: dotted
// text, held as numbers in host byte order for the arithmetic of subnets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "192.0.2.11" as 0xC000020B; nothing for anything but four decimal
// numbers from 0 to 255 (no sign, no leading zero) joined by dots.
std::optional<uint32_t> ParseIpv4(std::string_view text);
std::string Ipv4Text(uint32_t address);

// A subnet mask: ones, then zeros.
bool IsNetmask(uint32_t mask);

// Addresses no single device can be given: 0.0.0.0/8, loopback,
// multicast and the reserved block with 255.255.255.255.
bool IsSpecialAddress(uint32_t address);
