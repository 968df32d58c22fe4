// Faults on one camera host's link of a virtual LAN, made in the LAN's own
// namespace, so they go away with it:
// - loss and silence: nftables rules on the bridge, for UDP only (ARP
//   stays intact);
// - duplication: a netdev rule that copies each LANDAP datagram straight
//   to the other end as well;
// - reordering: a netdev rule that sends a share of the camera's datagrams
//   the long way, through a VDE hub and wirefilter with a fixed delay, so
//   they arrive after datagrams sent later (wirefilter alone keeps the
//   order, and this kernel has no netem).
#pragma once

#include <memory>
#include <string>

#include "ScratchFolder.h"
#include "VirtualLan.h"

class LinkFaults {
public:
    // Faults on camera host `host` of `lan`.
    LinkFaults(VirtualLan& lan, int host);
    ~LinkFaults();
    LinkFaults(const LinkFaults&) = delete;
    LinkFaults& operator=(const LinkFaults&) = delete;

    // Drops this share (0 to 100) of the UDP datagrams in each direction.
    void Lose(int percent);
    // Drops every UDP datagram to and from the host until Restore().
    void Silence();
    void Restore();
    // Delivers every LANDAP datagram to and from the host twice.
    void Duplicate();
    // Holds back this share of the host's LANDAP datagrams by `delayMs`.
    void Reorder(int percent, int delayMs);

private:
    void Nft(const std::string& rules);

    VirtualLan& lan_;
    std::string port_;   // the host's port on the LAN's bridge
    std::string table_;  // nftables tables of this object: <table_>-...
    // The VDE sockets' folder, outside the LAN's namespace; the rules, the
    // taps and the VDE processes live in it and go with it.
    std::unique_ptr<ScratchFolder> vdeFolder_;
};
