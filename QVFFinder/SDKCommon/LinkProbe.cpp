// The link probe: the adapter checked as it is now, one empty datagram to
// the discard port of each address, then the neighbour table until each
// has been settled or the wait is over.
#include "LinkProbe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "AdapterEnumerator.h"
#include "BCCommon.h"
#include "BCModule.h"
#include "NeighbourTable.h"

namespace {

constexpr uint16_t kDiscardPort = 9;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

using Answer = LinkProbe::Answer;

}  // namespace

std::vector<Answer> LinkProbe::Ask(const std::vector<uint32_t>& addresses, unsigned waitMs)
{
    trouble_.clear();
    std::vector<Answer> answers(addresses.size(), Answer::Unasked);
    if (addresses.empty())
        return answers;
    if (addresses.size() > kMostAtOnce) {
        trouble_ = "more addresses than the link is asked at once";
        return answers;
    }
    // The adapter list is the last search's: the adapter may have gone
    // down or away since, and a link that is not there tells nothing.
    const AdapterState adapter = CurrentAdapterState(ifIndex_);
    if (adapter.name.empty() || !adapter.up || !adapter.carrier || !adapter.arp) {
        trouble_ = adapter.Describe(name_);
        return answers;
    }

    NeighbourTable table;
    if (!table.Read(ifIndex_)) {
        trouble_ = "the kernel's neighbour table cannot be read: " + std::string(std::strerror(errno));
        return answers;
    }
    // What the table already knows to be held is not asked again.
    for (size_t i = 0; i < addresses.size(); ++i)
        if (table.Of(addresses[i]) == NeighbourTable::Entry::Held)
            answers[i] = Answer::Held;

    // Sent through the transport, so they leave through the adapter asked.
    CBCModule module;
    if (module.Create(nullptr, 0, 1) != 0) {
        trouble_ = "no socket to ask the link with: " + std::string(std::strerror(module.LastError()));
        return answers;
    }
    module.SetSendInterface(ifIndex_);
    unsigned char nothing = 0;
    std::vector<size_t> asked;
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (answers[i] == Answer::Held)
            continue;
        unsigned int to = addresses[i];
        if (module.Send(&nothing, 0, &to, kDiscardPort, 0) < 0) {
            trouble_ = "sending to " + std::string(inet_ltoa(to)) + " through " + adapter.name +
                       " failed: " + std::strerror(module.LastError());
            continue;  // Unasked
        }
        asked.push_back(i);
    }
    module.Destroy();

    // Each datagram made the kernel start asking for its address at once:
    // one with no entry now went elsewhere (through a gateway), and its
    // address was never asked of the link.
    table.Read(ifIndex_);
    std::vector<size_t> waiting;
    for (size_t i : asked) {
        if (table.Of(addresses[i]) == NeighbourTable::Entry::None ||
            table.Of(addresses[i]) == NeighbourTable::Entry::Failed) {
            trouble_ = std::string(inet_ltoa(addresses[i])) + " is not on the link of " +
                       adapter.name + " (the system sends to it through a gateway)";
        } else {
            answers[i] = Answer::Unsettled;
            waiting.push_back(i);
        }
    }

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!waiting.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollInterval);
        if (!table.Read(ifIndex_))
            continue;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [&](size_t i) {
                                         switch (table.Of(addresses[i])) {
                                         case NeighbourTable::Entry::Held:
                                             answers[i] = Answer::Held;
                                             return true;
                                         // An entry the kernel gave up on may
                                         // be cleared away before it is seen.
                                         case NeighbourTable::Entry::Failed:
                                         case NeighbourTable::Entry::None:
                                             answers[i] = Answer::Free;
                                             return true;
                                         default:
                                             return false;
                                         }
                                     }),
                      waiting.end());
    }
    if (!waiting.empty() && trouble_.empty())
        trouble_ = "the link of " + adapter.name + " had not settled who holds " +
                   inet_ltoa(addresses[waiting.front()]) + " after " + std::to_string(waitMs) +
                   " ms";
    return answers;
}
