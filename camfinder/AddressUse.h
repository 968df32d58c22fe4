// Who already holds an address, before camfinder gives it to a camera. Each
// source of that knowledge is one AddressSource; AddressUse asks them all.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Session.h"

class AddressSource {
public:
    virtual ~AddressSource() = default;
    // Who holds `address` ("camera 00:00:5e:00:53:02 (Yard)"), or nothing
    // known; never the camera with the hardware address `except`.
    virtual std::optional<std::string> HolderOf(const std::string& address,
                                                const std::string& except) const = 0;
};

class AddressUse {
public:
    // The cameras that answered this run's search; the link once asked.
    explicit AddressUse(const std::vector<Camera>& searched);

    // Asks the link of `camera`'s network who holds these addresses (all at
    // once, about a second; at most kMostAskedOfTheLink), so that Taken
    // knows the hosts that answered too. Addresses a camera of the search
    // reports are left to that camera.
    void AskTheLink(const Session& session, const Camera& camera,
                    const std::vector<std::string>& addresses);
    static constexpr size_t kMostAskedOfTheLink = QVF_MOST_CHECKED_ADDRESSES;
    // Whether the link has been asked about `address`.
    bool Asked(const std::string& address) const { return linkAnswers_.count(address) > 0; }

    // Why `address` cannot go to the camera `except`: "is already the
    // address of camera 00:00:5e:00:53:02 (Yard)", "is planned for camera
    // ... by line 3"; nothing when it is free.
    std::optional<std::string> Taken(const std::string& address, const std::string& except) const;
    // An address given to `camera` by this run (`by`: "line 3", or empty),
    // which later changes must avoid. An address a camera of the search
    // leaves stays in use for the run.
    void Claim(const std::string& address, const Camera& camera, const std::string& by = "");

    // Throws the usage failure of giving `address` to `camera` while another holds it.
    void Refuse(const std::string& address, const Camera& camera) const;

private:
    struct Claimed {
        Camera camera;
        std::string by;
    };

    std::vector<std::unique_ptr<AddressSource>> sources_;
    std::vector<Camera> searched_;
    std::map<std::string, int> linkAnswers_;  // address: QVF_ADDRESS_FREE, _HOST, ...
    std::map<std::string, Claimed> claimed_;
};
