// Who holds addresses on the network of one adapter: this host, a camera
// of the last search, or a host on the link that answers for it; and the
// first address of a subnet that none of them holds.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "AdapterEnumerator.h"

class CLANDAPMgr;

class AddressCheck {
public:
    // The longest a search for a free address goes on, however large the
    // subnet: the link is asked LinkProbe::kMostAtOnce addresses at a time.
    static constexpr unsigned kLongestSearchMs = 20000;

    // The adapter and the cameras of the manager's last search.
    AddressCheck(const ADAPTER_INFO& adapter, CLANDAPMgr& cameras);

    // QVF_ADDRESS_* for each address (network order). Where the link could
    // not be asked, or had not settled within its wait, the holder is
    // QVF_ADDRESS_UNKNOWN and a line says why.
    std::vector<int> Holders(const std::vector<uint32_t>& addresses);

    enum class Search {
        Found,
        NoneFree,      // every address is held, or none was found in time
        LinkNotAsked,  // a line said why; nothing may be called free
    };
    // The first of the candidates nobody holds. One the link has not
    // settled in time is passed over, never taken.
    Search FirstFree(SubnetAddresses& candidates, uint32_t* free);

private:
    const ADAPTER_INFO& adapter_;
    std::unordered_set<uint32_t> cameras_;
    std::unordered_set<uint32_t> host_;
};
