// The steps of moving a camera onto this host's network, each one finder
// job: check the administrator's credentials, see what the camera's network
// offers (a DHCP server, a free address), send the camera its new address
// and have it saved, and find it again once it has restarted. Each step
// names the camera by its hardware address and gives the page one call:
//   CompleteVerify(result)
//   CompleteProbe(result, dhcpServer, address, mask, gateway, dns)
//   CompleteMove(result, waitMs)
//   CompleteFind(result, address, webPort)
// All run on the jobs' thread, one at a time.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "AddressPlan.h"
#include "PageCall.h"
#include "SharedFinder.h"

class CameraMover {
public:
    // `nameServer` gives the name server to propose for a fixed address.
    CameraMover(SharedFinder& finder, std::function<std::string()> nameServer);

    // The credentials go to the library, which sends them with the requests
    // that follow until the next search; the texts given are wiped.
    PageCall Verify(const std::string& mac, std::string& user, std::string& password);
    PageCall ProbeNetwork(const std::string& mac);
    PageCall MoveByDHCP(const std::string& mac);
    PageCall MoveToAddress(const std::string& mac, const AddressPlan& plan);
    // Searches the adapter the camera was moved on and reports where the
    // camera now is, and whether this host reaches it there.
    PageCall FindCamera(const std::string& mac);

private:
    // Refreshes the camera, applies `change` to its settings, sends them
    // and has the camera save them.
    PageCall Send(CameraFinder& library, QVFFinderHandle hFinder, int index, const std::string& mac,
                  const std::function<void(_QVFCamInfo&)>& change);

    SharedFinder& finder;
    std::function<std::string()> nameServer;
    // The adapter each moved camera was found on, by hardware address.
    std::map<std::string, std::string> movedOn;
};

// The longest restart the page waits for, whatever the camera announces.
constexpr uint32_t kLongestRestartMs = 5 * 60 * 1000;
