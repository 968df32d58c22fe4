// The sources of "address in use" and their one question.
#include "AddressUse.h"

#include "ExitStatus.h"
#include "FixedText.h"

namespace {

// The cameras that answered the search hold the addresses they reported.
class SearchedCameras : public AddressSource {
public:
    explicit SearchedCameras(const std::vector<Camera>& cameras) : cameras_(cameras) { }

    std::optional<std::string> HolderOf(const std::string& address,
                                        const std::string& except) const override
    {
        for (const Camera& camera : cameras_)
            if (camera.mac != except && FieldText(camera.info.ipAddress) == address)
                return camera.Label();
        return std::nullopt;
    }

private:
    std::vector<Camera> cameras_;
};

}  // namespace

AddressUse::AddressUse(const std::vector<Camera>& searched)
{
    sources_.push_back(std::make_unique<SearchedCameras>(searched));
    // The link check (ARP) from the library goes here, as one more source.
}

std::optional<std::string> AddressUse::HolderOf(const std::string& address,
                                                const std::string& except) const
{
    auto claim = claimed_.find(address);
    if (claim != claimed_.end())
        return claim->second.mac == except ? std::nullopt
                                           : std::optional<std::string>(claim->second.Label());
    for (const auto& source : sources_)
        if (auto holder = source->HolderOf(address, except))
            return holder;
    return std::nullopt;
}

void AddressUse::Claim(const std::string& address, const Camera& camera)
{
    claimed_[address] = camera;
}

void AddressUse::Refuse(const std::string& address, const Camera& camera) const
{
    auto holder = HolderOf(address, camera.mac);
    if (holder)
        throw UsageError(camera.Label() + ": " + address + " is already the address of " +
                         *holder +
                         "; two devices with one address reach neither reliably. Nothing was "
                         "sent. Choose another address, or give --force to use it anyway");
}
