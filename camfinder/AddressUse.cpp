// The sources of "address in use" and their one question.
#include "AddressUse.h"

#include <algorithm>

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

// The hosts on the link that answered for an address when it was asked.
class LinkAnswers : public AddressSource {
public:
    explicit LinkAnswers(const std::map<std::string, bool>& answers) : answers_(answers) { }

    std::optional<std::string> HolderOf(const std::string& address,
                                        const std::string& /*except*/) const override
    {
        auto answer = answers_.find(address);
        if (answer != answers_.end() && answer->second)
            return std::string("a host on the network (it answers for the address)");
        return std::nullopt;
    }

private:
    const std::map<std::string, bool>& answers_;
};

}  // namespace

AddressUse::AddressUse(const std::vector<Camera>& searched) : searched_(searched)
{
    sources_.push_back(std::make_unique<SearchedCameras>(searched));
    sources_.push_back(std::make_unique<LinkAnswers>(linkAnswers_));
}

void AddressUse::AskTheLink(const Session& session, const Camera& camera,
                            const std::vector<std::string>& addresses)
{
    std::vector<const char*> asked;
    for (const std::string& address : addresses) {
        // A camera of the search answers for its own address: it is named as itself.
        const bool camerasOwn =
            std::any_of(searched_.begin(), searched_.end(), [&](const Camera& searched) {
                return FieldText(searched.info.ipAddress) == address;
            });
        if (!camerasOwn && !linkAnswers_.count(address) && asked.size() < kMostAskedOfTheLink)
            asked.push_back(address.c_str());
    }
    if (asked.empty())
        return;
    std::vector<int> holders(asked.size(), QVF_ADDRESS_FREE);
    if (QVFCheckAddresses(session.Handle(), camera.index, asked.data(),
                          static_cast<int>(asked.size()), holders.data()) != QVF_OK)
        return;  // nothing known: the other sources still decide
    for (size_t i = 0; i < asked.size(); ++i)
        linkAnswers_[asked[i]] = holders[i] == QVF_ADDRESS_HOST;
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
