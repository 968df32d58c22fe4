// Camera information records for the tests of the wizard's records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FakeFinder.h"

// A camera's record with the fields the wizard reads; the web port is given
// as its two bytes in record order (little-endian).
inline _QVFCamInfo Camera(const char* name, MAC_ADDR mac, const char* ip, uint8_t portLow, uint8_t portHigh,
                          uint8_t flags1)
{
    _QVFCamInfo info = {};
    CopyText(info.cameraName, name);
    info.macAddress = mac;
    CopyText(info.ipAddress, ip);
    auto* port = reinterpret_cast<unsigned char*>(&info) + offsetof(_QVFCamInfo, webPort);
    port[0] = portLow;
    port[1] = portHigh;
    info.flags1 = flags1;
    return info;
}
