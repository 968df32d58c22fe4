// What the harnesses share: the camera they talk to and the checks that no
// input may break.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FakeNet.h"
#include "LANDAPMgr.h"
#include "LANDAPObj.h"

namespace harness {

// The camera of the seed replies: camsim's first generated camera, asked
// with this sequence number.
constexpr uint8_t kCameraMAC[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr uint16_t kSequence = 0x1234;

// A failed check ends the run the way a sanitizer would, so the input is
// kept as a crash.
#define HARNESS_CHECK(cond)                                                      \
    do {                                                                         \
        if (!(cond)) {                                                           \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                         #cond);                                                 \
            std::abort();                                                        \
        }                                                                        \
    } while (0)

// Exposes the packet buffer, which holds the last reply.
class Camera : public CLANDAPObj {
public:
    Camera()
    {
        std::vector<unsigned char> info(LANDAP_DEVICE_INFO_SIZE, 0);
        MAC_ADDR mac;
        std::memcpy(mac.addr, kCameraMAC, sizeof mac.addr);
        unsigned int intf = 0;
        AssignInitData(info.data(), info.size(), &mac, &intf);
        SetAuthentication("fuzzuser", "fuzzpass");
    }
    const _LANDAPPacket& Reply() { return Packet(); }
};

// True when the reply the camera judged carries its address and the
// request's sequence number: the only reply that may give a success.
inline bool AnswersThisRequest(Camera& camera)
{
    const LANDAPHeader& header = camera.Reply().header;
    return header.sequence.get() == kSequence &&
           std::memcmp(header.targetMAC.addr, kCameraMAC, 6) == 0;
}

// The first byte picks the operation, the rest are datagrams.
inline unsigned Selector(const uint8_t*& data, size_t& size, unsigned choices)
{
    if (size == 0)
        return 0;
    unsigned pick = data[0] % choices;
    ++data;
    --size;
    return pick;
}

}  // namespace harness
