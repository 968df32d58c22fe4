// The name server the wizard proposes to a camera given a fixed address:
// the host's own, from its resolver configuration.
#pragma once

#include <string>
#include <string_view>

// The first IPv4 "nameserver" of resolver configuration text (resolv.conf)
// that another device can use: a loopback one is a cache of this host's
// own. Empty when there is none.
std::string FirstNameServer(std::string_view resolvConf);

// The same from the host's /etc/resolv.conf or, when that names only a
// local cache, from systemd-resolved's list of the servers behind it.
std::string HostNameServer();
