// Putting the datagrams of several sockets back into arrival order.
#include "ArrivalOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// Equal stamps keep the order they were read in.
bool Earlier(const ArrivalOrder::Datagram& a, const ArrivalOrder::Datagram& b)
{
    return a.stampNs != b.stampNs ? a.stampNs < b.stampNs : a.readNumber < b.readNumber;
}

}  // namespace

void ArrivalOrder::Add(const unsigned char* bytes, size_t length, const sockaddr_in& sender,
                       unsigned arrival, int64_t stampNs)
{
    held.push_back(Datagram{stampNs, readCount++, 0, sender, arrival, store.size(), length});
    store.insert(store.end(), bytes, bytes + length);
}

void ArrivalOrder::PassDone(int64_t endedNs, int64_t emptyNs)
{
    auto first = held.begin() + static_cast<std::ptrdiff_t>(front);
    auto fresh = held.begin() + static_cast<std::ptrdiff_t>(passStart);
    for (auto d = fresh; d != held.end(); ++d)
        d->readByNs = endedNs;
    // The pass read the sockets one after another; what earlier passes
    // left is in order, and comes before it unless a late datagram slipped
    // in between, which is when a merge is needed.
    std::sort(fresh, held.end(), Earlier);
    if (first != fresh && fresh != held.end() && Earlier(*fresh, *(fresh - 1)))
        std::inplace_merge(first, fresh, held.end(), Earlier);
    passStart = held.size();
    seenEmptyNs = emptyNs;
}

bool ArrivalOrder::FrontReady(int64_t nowNs) const
{
    return !Empty() && (seenEmptyNs >= FrontReadyFrom() ||
                        nowNs - held[front].readByNs >= kLongestHoldNs);
}

int64_t ArrivalOrder::FrontReadyFrom() const
{
    return held[front].readByNs + kSettleNs;
}

size_t ArrivalOrder::TakeFront(unsigned char* into, size_t room, sockaddr_in* sender,
                               unsigned* arrival)
{
    const Datagram& d = held[front++];
    size_t length = std::min(room, d.length);
    std::memcpy(into, store.data() + d.offset, length);
    *sender = d.sender;
    *arrival = d.arrival;
    // Taken only between passes. Once what has been handed on is most of
    // what is held, it goes, and the bytes still held move together.
    if (Empty()) {
        held.clear();
        store.clear();
        front = passStart = 0;
    } else if (front >= kCompactAfter && 2 * front >= held.size()) {
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(front));
        passStart -= front;
        front = 0;
        moved.clear();
        for (Datagram& kept : held) {
            size_t at = moved.size();
            moved.insert(moved.end(), store.begin() + static_cast<std::ptrdiff_t>(kept.offset),
                         store.begin() + static_cast<std::ptrdiff_t>(kept.offset + kept.length));
            kept.offset = at;
        }
        store.swap(moved);
    }
    return length;
}
