// The neighbour table read: one RTM_GETNEIGH dump over a netlink socket,
// each entry's state taken for the interface asked about.
#include "NeighbourTable.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// The flags are bit masks tested in order, and the first group that matches decides. A stale or
// probing entry still has its hardware address, so NUD_STALE gives Held just as NUD_REACHABLE
// does.
NeighbourTable::Entry EntryOf(uint16_t state)
{
    using Entry = NeighbourTable::Entry;
    if (state & NUD_NOARP)
        return Entry::NoArp;
    if (state & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT))
        return Entry::Held;
    if (state & NUD_FAILED)
        return Entry::Failed;
    return Entry::Resolving;  // NUD_INCOMPLETE, or NUD_NONE just before its first request
}

// Closes the socket on every way out.
struct NetlinkSocket {
    NetlinkSocket() : fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~NetlinkSocket()
    {
        if (fd >= 0)
            close(fd);
    }
    int fd;
};

}  // namespace

bool NeighbourTable::Read(unsigned ifIndex)
{
    NetlinkSocket netlink;
    if (netlink.fd < 0)
        return false;
    struct {
        nlmsghdr header;
        ndmsg body;
    } request = {};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ndm_family = AF_INET;
    // No destination is named: a netlink socket without a peer sends to port 0, which is the
    // kernel. A short send counts as failure.
    if (send(netlink.fd, &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request))
        return false;

    // The dump is gathered here and swapped in at NLMSG_DONE, so a failure halfway leaves
    // `entries` as the last good read left it.
    std::unordered_map<uint32_t, Entry> read;
    alignas(nlmsghdr) char buffer[32768];
    // A dump can span several datagrams, each holding several messages; running out of messages in
    // one means receiving the next, and NLMSG_DONE ends it.
    for (;;) {
        ssize_t received = recv(netlink.fd, buffer, sizeof buffer, 0);
        if (received <= 0)
            return false;
        int left = static_cast<int>(received);
        for (nlmsghdr* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_type == NLMSG_DONE) {
                entries.swap(read);
                return true;
            }
            if (message->nlmsg_type == NLMSG_ERROR)
                return false;
            // The length is checked before the body is looked at, so the ndmsg fields read below
            // lie inside the message.
            if (message->nlmsg_type != RTM_NEWNEIGH ||
                message->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg)))
                continue;
            const ndmsg* neighbour = static_cast<const ndmsg*>(NLMSG_DATA(message));
            if (neighbour->ndm_family != AF_INET ||
                static_cast<unsigned>(neighbour->ndm_ifindex) != ifIndex)
                continue;
            // What follows the header and the 12-byte ndmsg is attributes: a message of 36 bytes
            // leaves 36 - 28 = 8, room for one IPv4 NDA_DST (4 bytes of header, 4 of address).
            int attributesLeft = static_cast<int>(message->nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
            for (const rtattr* attribute = reinterpret_cast<const rtattr*>(
                     reinterpret_cast<const char*>(neighbour) + NLMSG_ALIGN(sizeof(ndmsg)));
                 RTA_OK(attribute, attributesLeft); attribute = RTA_NEXT(attribute, attributesLeft)) {
                if (attribute->rta_type == NDA_DST && RTA_PAYLOAD(attribute) == sizeof(uint32_t)) {
                    uint32_t address;
                    // The bytes are copied as they came, in network order, which is the key order
                    // Of() expects.
                    std::memcpy(&address, RTA_DATA(attribute), sizeof address);
                    read[address] = EntryOf(neighbour->ndm_state);
                }
            }
        }
    }
}

NeighbourTable::Entry NeighbourTable::Of(uint32_t address) const
{
    auto entry = entries.find(address);
    return entry == entries.end() ? Entry::None : entry->second;
}
