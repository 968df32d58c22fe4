// The 64 KiB buffer camera requests are built and their replies received in.
#pragma once

#include "LANDAPPacket.h"

// Mapped on first use from fresh pages, which read as zero and become
// resident only where written: a buffer never used costs nothing, and one
// used for a reply of a few hundred bytes costs a page.
class PacketBuffer {
public:
    PacketBuffer() = default;
    ~PacketBuffer();
    PacketBuffer(const PacketBuffer&) = delete;
    PacketBuffer& operator=(const PacketBuffer&) = delete;

    _LANDAPPacket& Get();

private:
    _LANDAPPacket* packet = nullptr;
};
