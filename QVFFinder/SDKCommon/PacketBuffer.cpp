// The packet buffer's pages.
#include "PacketBuffer.h"

#include <sys/mman.h>

#include <new>

// Unmaps the pages without running a destructor on the packet; a buffer whose Get was never called
// has nothing to release.
PacketBuffer::~PacketBuffer()
{
    if (packet)
        munmap(packet, sizeof(_LANDAPPacket));
}

_LANDAPPacket& PacketBuffer::Get()
{
    if (!packet) {
        void* pages = mmap(nullptr, sizeof(_LANDAPPacket), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, not null. Throwing before `packet` is set leaves it
        // null, so a later call tries again.
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        packet = new (pages) _LANDAPPacket;
    }
    return *packet;
}
