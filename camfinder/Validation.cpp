// Checks of addresses, masks, hardware addresses, camera names and
// selectors given on the command line.
#include "Validation.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>

#include "ExitStatus.h"

// Turns command-line text into addresses and camera selectors, or says why it can't. The plain
// functions do the checking and parsing; the CLI::Validator functions below wrap them, so that a
// bad value is refused while the command line is parsed. The validators leave the text as it was
// given, so code that needs the parsed value calls the parser again.
bool IsDottedIPv4(const std::string& text)
{
    in_addr address{};
    // inet_pton takes exactly four decimal octets, unlike inet_addr, which
    // would turn "10.1" or "300.1.1.1" into some other address.
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool IsSubnetMask(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return false;
    uint32_t mask = ntohl(address.s_addr);
    uint32_t hostBits = ~mask;
    return (hostBits & (hostBits + 1)) == 0;
}

std::optional<HardwareAddress> ParseHardwareAddress(const std::string& text)
{
    // The usual forms: 00:00:5e:00:53:01, 00-00-5e-00-53-01, 0000.5e00.5301
    // and 00005e005301, in either case.
    size_t group = 0;
    char separator = 0;
    if (text.size() == 17 && (text[2] == ':' || text[2] == '-'))
        group = 2, separator = text[2];
    else if (text.size() == 14 && text[4] == '.')
        group = 4, separator = '.';
    else if (text.size() != 12)
        return std::nullopt;
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        // Groups of 2 put separators at 2, 5, 8, 11 and 14, groups of 4 at 4 and 9. Without the
        // test for group > 0, the plain form would count every place as a separator, as i % 1 is
        // 0.
        const bool separatorPlace = group > 0 && i % (group + 1) == group;
        if (separatorPlace ? text[i] != separator
                           : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        if (!separatorPlace)
            digits += text[i];
    }
    // Each accepted form leaves exactly twelve hex digits here (17 - 5, 14 - 2 or 12), so substr
    // and stoul cannot throw.
    HardwareAddress mac{};
    for (size_t i = 0; i < 6; ++i)
        mac[i] = static_cast<uint8_t>(std::stoul(digits.substr(i * 2, 2), nullptr, 16));
    return mac;
}

std::string FormatHardwareAddress(const uint8_t* bytes)
{
    // Six pairs and five colons make 17 characters, plus the NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5]);
    return text;
}

CameraSelector ParseCameraSelector(const std::string& text)
{
    CameraSelector selector;
    selector.text = text;
    // The hardware address is tried first. The two forms cannot clash: an address has at least 12
    // characters, an index at most 6.
    if (auto mac = ParseHardwareAddress(text)) {
        selector.mac = mac;
        return selector;
    }
    // Six digits at most keep the value within int, so stoi below cannot overflow. A sign or a
    // blank is refused too.
    bool digits = !text.empty() && text.size() <= 6;
    for (char c : text)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits)
        throw UsageError("'" + text +
                         "' names no camera: give its hardware address (like 00:00:5e:00:53:01) "
                         "or its index in the search (0, 1, ...)");
    selector.index = std::stoi(text);
    return selector;
}

CLI::Validator Ipv4Address()
{
    // CLI11 takes an empty string as acceptance and other text as the error message; the second
    // argument is the type name shown in the help.
    return CLI::Validator(
        [](std::string& text) {
            return IsDottedIPv4(text)
                       ? std::string()
                       : "'" + text + "' is not a dotted IPv4 address (like 192.0.2.10)";
        },
        "A.B.C.D");
}

CLI::Validator SubnetMask()
{
    return CLI::Validator(
        [](std::string& text) {
            return IsSubnetMask(text) ? std::string()
                                      : "'" + text +
                                            "' is not a subnet mask (a dotted IPv4 address "
                                            "like 255.255.255.0)";
        },
        "MASK");
}

CLI::Validator TextOfAtMost(size_t characters)
{
    return CLI::Validator(
        [characters](std::string& text) {
            // size() counts bytes, so a letter that UTF-8 writes in two bytes uses up two of the
            // limit.
            return text.size() <= characters
                       ? std::string()
                       : "is " + std::to_string(text.size()) + " bytes long; at most " +
                             std::to_string(characters) + " fit";
        },
        "TEXT");
}

CLI::Validator CameraName()
{
    // The camera keeps 64 bytes; one stays for the terminator.
    return TextOfAtMost(63);
}

CLI::Validator CameraArgument()
{
    return CLI::Validator(
        [](std::string& text) {
            // The parsed selector is dropped; only whether parsing throws matters, and its message
            // becomes the validator's.
            try {
                ParseCameraSelector(text);
                return std::string();
            } catch (const Failure& failure) {
                return std::string(failure.what());
            }
        },
        "CAMERA");
}
