// Little-endian and network-order field types for fixed byte layouts.
// Every multi-byte field of a wire or exported record is one of these, so
// no code reads such a field in host order by accident.
#pragma once

#include <cstdint>
#include <cstring>

namespace le {

inline uint16_t load16(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t load32(const void* p)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline void store16(void* p, uint16_t v)
{
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

inline void store32(void* p, uint32_t v)
{
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace le

// A 16-bit little-endian field.
struct Le16 {
    uint8_t bytes[2];
    uint16_t get() const { return le::load16(bytes); }
    void set(uint16_t v) { le::store16(bytes, v); }
};

// A 32-bit little-endian field.
struct Le32 {
    uint8_t bytes[4];
    uint32_t get() const { return le::load32(bytes); }
    void set(uint32_t v) { le::store32(bytes, v); }
};

// An IPv4 address as 4 bytes in network order. get() and set() take the
// value as a socket address holds it (network order in a host integer).
struct InAddr4 {
    uint8_t bytes[4];
    uint32_t get() const
    {
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    void set(uint32_t v) { std::memcpy(bytes, &v, 4); }
};

static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1, "Le16 must be 2 unaligned bytes");
static_assert(sizeof(Le32) == 4 && alignof(Le32) == 1, "Le32 must be 4 unaligned bytes");
static_assert(sizeof(InAddr4) == 4 && alignof(InAddr4) == 1, "InAddr4 must be 4 unaligned bytes");
