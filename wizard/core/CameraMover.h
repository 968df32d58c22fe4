// The steps of moving a camera onto this host's network, each one finder
// job: check the administrator's credentials, see what the camera's network
// offers (a DHCP server, a free address), send the camera its new address
// and have it saved, and find it again once it has restarted; and, for a
// camera that still takes its factory credentials (the user admin with an
// empty password), finding that out and giving it a first password. Each
// step names the camera by its hardware address and gives the page one
// call:
//   CompleteVerify(result)
//   CompleteProbe(result, dhcpServer, address, mask, gateway, dns)
//   CompleteMove(result, waitMs)
//   CompleteFind(result, address, webPort)
//   CameraFactoryPassword(mac, "1" or "0")
//   CompleteFirstPassword(result)
// All run on the jobs' thread, one at a time.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "AddressPlan.h"
#include "PageCall.h"
#include "SharedFinder.h"

class CameraMover {
public:
    // `nameServer` gives the name server to propose for a fixed address.
    CameraMover(SharedFinder& finder, std::function<std::string()> nameServer);

    // The credentials go to the library, which sends them with the requests
    // that follow until the next search; the texts given are wiped. Accepted
    // factory credentials are answered "factory".
    PageCall Verify(const std::string& mac, std::string& user, std::string& password);
    // Whether the camera takes its factory credentials; the finder then
    // holds them for it. A camera that refused them is not asked again: a
    // camera counts the refusals, and may lock itself after a few.
    PageCall CheckFactoryPassword(const std::string& mac);
    // For a camera that takes its factory credentials: gives it `password`
    // as its administrator's and checks that it takes it; the finder then
    // holds it for the camera. The text given is wiped.
    PageCall SetFirstPassword(const std::string& mac, std::string& password);
    PageCall ProbeNetwork(const std::string& mac);
    PageCall MoveByDHCP(const std::string& mac);
    PageCall MoveToAddress(const std::string& mac, const AddressPlan& plan);
    // Searches the adapter the camera was moved on and reports where the
    // camera now is, and whether this host reaches it there.
    PageCall FindCamera(const std::string& mac);

    // Any thread: where a camera that was sent its new settings and has not
    // been found again since will be, as a sentence for whoever closes the
    // wizard meanwhile; empty when there is none.
    std::string RestartNote() const;

private:
    // Refreshes the camera, applies `change` to its settings, sends them
    // and has the camera save them.
    PageCall Send(CameraFinder& library, QVFFinderHandle hFinder, int index, const std::string& mac,
                  const std::function<void(_QVFCamInfo&)>& change);

    SharedFinder& finder;
    std::function<std::string()> nameServer;
    // The adapter each moved camera was found on, by hardware address.
    std::map<std::string, std::string> movedOn;
    // The cameras that refused the factory credentials.
    std::set<std::string> ownPassword;

    mutable std::mutex restartMutex;
    std::string restartNote;
};

// The longest restart the page waits for, whatever the camera announces.
constexpr uint32_t kLongestRestartMs = 5 * 60 * 1000;
