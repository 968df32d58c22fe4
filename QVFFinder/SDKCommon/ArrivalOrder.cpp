// Putting the datagrams of several sockets back into arrival order.
#include "ArrivalOrder.h"

#include <algorithm>
#include <cstring>
#include <utility>

void ArrivalOrder::Add(const unsigned char* bytes, size_t length, const sockaddr_in& sender,
                       unsigned arrival, int64_t stampNs)
{
    std::vector<unsigned char> copy;
    if (!spare.empty()) {
        copy.swap(spare.back());
        spare.pop_back();
    }
    copy.assign(bytes, bytes + length);
    held.push_back(Datagram{stampNs, readCount++, 0, sender, arrival, std::move(copy)});
}

void ArrivalOrder::PassDone(int64_t endedNs, int64_t emptyNs)
{
    // Equal stamps keep the order they were read in. What is held is
    // mostly in order already, and sorting in place takes no memory.
    auto earlier = [](const Datagram& a, const Datagram& b) {
        return a.stampNs != b.stampNs ? a.stampNs < b.stampNs : a.readNumber < b.readNumber;
    };
    auto fresh = held.begin() + static_cast<std::ptrdiff_t>(passStart);
    for (auto d = fresh; d != held.end(); ++d)
        d->readByNs = endedNs;
    std::sort(held.begin() + static_cast<std::ptrdiff_t>(front), held.end(), earlier);
    passStart = held.size();
    seenEmptyNs = emptyNs;
}

bool ArrivalOrder::FrontReady() const
{
    return !Empty() && seenEmptyNs >= FrontReadyFrom();
}

int64_t ArrivalOrder::FrontReadyFrom() const
{
    return held[front].readByNs + kSettleNs;
}

size_t ArrivalOrder::TakeFront(unsigned char* into, size_t room, sockaddr_in* sender,
                               unsigned* arrival)
{
    Datagram& d = held[front++];
    size_t length = std::min(room, d.bytes.size());
    std::memcpy(into, d.bytes.data(), length);
    *sender = d.sender;
    *arrival = d.arrival;
    // Its storage serves a later datagram: no allocation per datagram.
    spare.push_back(std::move(d.bytes));
    // Taken only between passes; what has been handed on goes once it is
    // most of what is held.
    if (Empty() || (front >= kCompactAfter && 2 * front >= held.size())) {
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(front));
        passStart -= front;
        front = 0;
    }
    return length;
}
