// Reading the host's name server from its resolver configuration.
#include "NameServer.h"

#include <glib.h>

#include <sstream>

#include "Ipv4.h"

// Takes the first server that parses as IPv4 and is not a special address, passing over IPv6
// entries and loopback caches. HostNameServer applies this to each file in turn until one gives a
// server.
std::string FirstNameServer(std::string_view resolvConf)
{
    std::istringstream lines{std::string(resolvConf)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword, server;
        // A line with fewer than two words fails the read; words after the second are ignored.
        if (!(words >> keyword >> server) || keyword != "nameserver") continue;
        const std::optional<uint32_t> address = ParseIpv4(server);
        if (address && !IsSpecialAddress(*address)) return server;
    }
    return {};
}

std::string HostNameServer()
{
    for (const char* file : {"/etc/resolv.conf", "/run/systemd/resolve/resolv.conf"}) {
        gchar* text = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(file, &text, &length, nullptr)) continue;
        const std::string server = FirstNameServer(std::string_view(text, length));
        g_free(text);
        if (!server.empty()) return server;
    }
    return {};
}
