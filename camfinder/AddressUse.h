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
    // Every source camfinder has: the cameras that answered this run's
    // search. A check of the link itself belongs here too, as one more source.
    explicit AddressUse(const std::vector<Camera>& searched);

    std::optional<std::string> HolderOf(const std::string& address,
                                        const std::string& except) const;
    // An address given to `camera` by this run, which later changes must
    // avoid. An address a camera of the search leaves stays in use for the run.
    void Claim(const std::string& address, const Camera& camera);

    // Throws the usage failure of giving `address` to `camera` while another holds it.
    void Refuse(const std::string& address, const Camera& camera) const;

private:
    std::vector<std::unique_ptr<AddressSource>> sources_;
    std::map<std::string, Camera> claimed_;
};
