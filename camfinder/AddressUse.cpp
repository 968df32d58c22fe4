// The sources of "address in use" and their one question.
#include "AddressUse.h"

#include <algorithm>

#include "ExitStatus.h"
#include "FixedText.h"

namespace {

// The cameras that answered the search hold the addresses they reported.
class SearchedCameras : public AddressSource {
public:
    // Takes its own copy, so the answers do not depend on how long the caller's list lives.
    explicit SearchedCameras(const std::vector<Camera>& cameras) : cameras_(cameras) { }

    std::optional<std::string> HolderOf(const std::string& address,
                                        const std::string& except) const override
    {
        // Skipping `except` lets a camera keep or be given again the address it already has.
        for (const Camera& camera : cameras_)
            if (camera.mac != except && FieldText(camera.info.ipAddress) == address)
                return camera.Label();
        return std::nullopt;
    }

private:
    std::vector<Camera> cameras_;
};

// What the link said when it was asked about an address.
class LinkAnswers : public AddressSource {
public:
    // Holds a reference on purpose: the map is still empty when this object is made and AskTheLink
    // fills it later. The map must stay in place for as long as this source is used.
    explicit LinkAnswers(const std::map<std::string, int>& answers) : answers_(answers) { }

    std::optional<std::string> HolderOf(const std::string& address,
                                        const std::string& /*except*/) const override
    {
        // An address that was never asked about yields nothing, the same as a free one;
        // AddressUse::Asked tells the two apart.
        auto answer = answers_.find(address);
        if (answer == answers_.end() || answer->second == QVF_ADDRESS_FREE ||
            answer->second == QVF_ADDRESS_CAMERA)  // a camera of the search names itself
            return std::nullopt;
        if (answer->second == QVF_ADDRESS_HOST)
            return std::string("a host on the network (it answers for the address)");
        // QVF_ADDRESS_UNKNOWN: not known to be free is not free.
        return std::string("an unknown holder: the link could not be asked about it");
    }

private:
    const std::map<std::string, int>& answers_;
};

}  // namespace

AddressUse::AddressUse(const std::vector<Camera>& searched) : searched_(searched)
{
    // Taken reports the first holder found, so the searched cameras come first and a camera is
    // named by its label before the link's general answer is considered.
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
        // Addresses already answered are not asked again, so repeated calls cost only the new
        // ones. Those beyond the limit are left out without an error and stay unasked.
        if (!camerasOwn && !linkAnswers_.count(address) && asked.size() < kMostAskedOfTheLink)
            asked.push_back(address.c_str());
    }
    if (asked.empty())
        return;
    std::vector<int> holders(asked.size(), QVF_ADDRESS_FREE);
    // One call covers all the addresses. If it fails, the exception leaves before the map is
    // touched, so no address is recorded with the prefilled value "free".
    if (QVFCheckAddresses(session.Handle(), camera.index, asked.data(),
                          static_cast<int>(asked.size()), holders.data()) != QVF_OK) {
        // An address nobody could be asked about is not given away.
        std::string adapter = camera.adapter.empty() ? "" : " (" + camera.adapter + ")";
        throw Failure(ExitStatus::Failed,
                      "the network of " + camera.Label() + adapter + " could not be asked who " +
                          "holds the address(es) to be given; nothing was sent. -v shows why");
    }
    for (size_t i = 0; i < asked.size(); ++i)
        linkAnswers_[asked[i]] = holders[i];
}

std::optional<std::string> AddressUse::Taken(const std::string& address,
                                             const std::string& except) const
{
    // This run's plans are looked at before the sources. A claim by `except` itself ends the
    // search with "free", even if a source would name another holder.
    auto claim = claimed_.find(address);
    if (claim != claimed_.end()) {
        if (claim->second.camera.mac == except)
            return std::nullopt;
        return "is planned for " + claim->second.camera.Label() +
               (claim->second.by.empty() ? "" : " by " + claim->second.by);
    }
    for (const auto& source : sources_)
        if (auto holder = source->HolderOf(address, except))
            return "is already the address of " + *holder;
    return std::nullopt;
}

void AddressUse::Claim(const std::string& address, const Camera& camera, const std::string& by)
{
    // A second claim on the same address replaces the first, so callers who must not override one
    // ask Taken or Refuse beforehand.
    claimed_[address] = {camera, by};
}

void AddressUse::Refuse(const std::string& address, const Camera& camera) const
{
    // Passing the camera's own hardware address keeps its present address from counting against
    // it.
    if (auto taken = Taken(address, camera.mac))
        throw UsageError(camera.Label() + ": " + address + " " + *taken +
                         "; two devices with one address reach neither reliably. Nothing was "
                         "sent. Choose another address, or give --force to use it anyway");
}
