// The address check: the host's and the cameras' addresses known at once,
// every other one asked of the link in batches.
#include "AddressCheck.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "BCCommon.h"
#include "Diagnostics.h"
#include "LANDAPMgr.h"
#include "LinkProbe.h"

// Tells who holds an address by looking first in two sets, the host's addresses and the cameras',
// and asking the link through LinkProbe only about the rest. Both sets are filled once, here, so a
// check knows the host and the cameras as they were when it was made. The adapter is kept by
// reference and must outlive the check. Holders classifies a given list, while FirstFree draws
// candidates from a SubnetAddresses until one is free, none is left or the time is up.
AddressCheck::AddressCheck(const ADAPTER_INFO& adapter, CLANDAPMgr& cameras) : adapter_(adapter)
{
    for (int i = 0; i < cameras.GetCameraNum(); ++i)
        if (CLANDAPObj* camera = cameras.GetLANDAPObj(i))
            cameras_.insert(camera->DeviceInfo().ipAddress.get());
    // This host answers the link for others, never for itself: every
    // address it has, on any adapter, is held.
    for (uint32_t own : HostAddresses())
        host_.insert(own);
}

// The result runs parallel to `addresses`. `unlisted` keeps positions, not addresses, so that an
// answer finds its way back: if only the second of three is the host's, it holds 0 and 2, and the
// link's second answer goes to holders[2].
std::vector<int> AddressCheck::Holders(const std::vector<uint32_t>& addresses)
{
    std::vector<int> holders(addresses.size(), QVF_ADDRESS_FREE);
    std::vector<size_t> unlisted;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (host_.count(addresses[i]))
            holders[i] = QVF_ADDRESS_HOST;
        else if (cameras_.count(addresses[i]))
            holders[i] = QVF_ADDRESS_CAMERA;
        else
            unlisted.push_back(i);
    }

    LinkProbe probe(adapter_.ifIndex, adapter_.name);
    size_t unknown = 0;
    std::string firstUnknown, why;
    for (size_t start = 0; start < unlisted.size(); start += LinkProbe::kMostAtOnce) {
        const size_t end = std::min(unlisted.size(), start + LinkProbe::kMostAtOnce);
        std::vector<uint32_t> batch;
        for (size_t k = start; k < end; ++k)
            batch.push_back(addresses[unlisted[k]]);
        std::vector<LinkProbe::Answer> answers = probe.Ask(batch);
        for (size_t k = 0; k < batch.size(); ++k) {
            int& holder = holders[unlisted[start + k]];
            switch (answers[k]) {
            case LinkProbe::Answer::Held:
                holder = QVF_ADDRESS_HOST;
                break;
            case LinkProbe::Answer::Free:
                holder = QVF_ADDRESS_FREE;
                break;
            // An address that was not asked or did not settle ends here, so it is never reported
            // as free.
            default:
                holder = QVF_ADDRESS_UNKNOWN;
                // The reason is taken at the first unknown address, and a single line after the
                // loop covers them all.
                if (unknown++ == 0) {
                    firstUnknown = inet_ltoa(batch[k]);
                    why = probe.Trouble();
                }
            }
        }
    }
    if (unknown == 1)
        Diagnose("Who holds %s is not known: %s\n", firstUnknown.c_str(), why.c_str());
    else if (unknown > 1)
        Diagnose("Who holds %s and %zu more addresses is not known: %s\n", firstUnknown.c_str(),
                 unknown - 1, why.c_str());
    return holders;
}

// `*free` is written only with Found. The candidates have by then moved past the whole batch, not
// just past the address returned, and another call would go on from there.
AddressCheck::Search AddressCheck::FirstFree(SubnetAddresses& candidates, uint32_t* free)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kLongestSearchMs);
    LinkProbe probe(adapter_.ifIndex, adapter_.name);
    size_t asked = 0, passedOver = 0;
    for (;;) {
        std::vector<uint32_t> batch;
        uint32_t candidate = 0;
        // The size is tested first because Next uses up a candidate; the other way round, a full
        // batch would lose one.
        while (batch.size() < LinkProbe::kMostAtOnce && candidates.Next(&candidate)) {
            const uint32_t address = htonl(candidate);
            if (!host_.count(address) && !cameras_.count(address))
                batch.push_back(address);
        }
        // Only exhausted candidates leave a batch empty. This comes before the time check, so a
        // subnet searched to its end is reported as such even when the time is also up.
        if (batch.empty()) {
            Diagnose("No free address on %s: every address is held%s\n",
                     candidates.Text().c_str(),
                     passedOver ? (" or did not settle (" + std::to_string(passedOver) +
                                   " passed over)").c_str()
                                : "");
            return Search::NoneFree;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            Diagnose("No free address found on %s within %u s (%zu addresses asked)\n",
                     candidates.Text().c_str(), kLongestSearchMs / 1000, asked);
            return Search::NoneFree;
        }
        // The last batch gets no more than the time left, which keeps its wait within the
        // deadline.
        std::vector<LinkProbe::Answer> answers = probe.Ask(
            batch, static_cast<unsigned>(std::min<long long>(LinkProbe::kLongestSettleMs, left)));
        asked += batch.size();
        // One unasked address voids the batch, even if another answer says Free, so this test has
        // to come before the search for a free one.
        if (std::find(answers.begin(), answers.end(), LinkProbe::Answer::Unasked) !=
            answers.end()) {
            Diagnose("No address suggested: the link cannot be asked who holds one: %s\n",
                     probe.Trouble().c_str());
            return Search::LinkNotAsked;
        }
        // The batch kept the order of the candidates, so the first Free is also the earliest
        // suggestion.
        for (size_t i = 0; i < batch.size(); ++i) {
            if (answers[i] == LinkProbe::Answer::Free) {
                *free = batch[i];
                return Search::Found;
            }
            passedOver += answers[i] == LinkProbe::Answer::Unsettled ? 1 : 0;
        }
    }
}
