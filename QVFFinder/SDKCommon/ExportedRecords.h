// Conversions between the exported records that callers hand in and the
// LANDAP records that travel to the cameras. Pure functions over bytes:
// no camera, no socket.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "AdapterEnumerator.h"
#include "LANCamObject.h"
#include "LANDAPPacket.h"
#include "QVFFinderTypes.h"

namespace exported {

// How a text is copied between fixed fields: up to its terminator, and
// never past either field. A text too long for the target fills it without
// a terminator where the record allows that (MayFill: the advanced network
// texts) and is cut one short to keep one otherwise. Bytes after the
// terminator are left as they were.
enum class TextFit { KeepTerminator, MayFill };

template <size_t To, size_t From>
void CopyText(char (&to)[To], const char (&from)[From], TextFit fit = TextFit::KeepTerminator)
{
    const size_t room = fit == TextFit::MayFill ? To : To - 1;
    const size_t length = strnlen(from, std::min(From, room));
    std::memcpy(to, from, length);
    if (length < To)
        to[length] = '\0';
}

// Writes a settings container's header: version 1 and the body size.
void WriteHeader(_QVFCamSettings* settings, uint32_t bodySize);
// A setter's container: version 1 and exactly this body size.
bool HasHeader(const _QVFCamSettings& settings, uint32_t bodySize);
// The camera information record may be cut after the web port.
bool HasCamInfoHeader(const _QVFCamSettings& settings);

// Camera information and basic settings.
void WrapCamInfo(_QVFCamInfo* out, const _LANDAP_Device_Info& in);
_LANDAP_Basic_Set UnwrapBasicSettings(const _QVFCamInfo& in);
void WrapCamNetwork(_QVFCamNetwork* out, const _NetworkSetting& in);

// Advanced network settings. A write carries the switches and the first
// text pair only where the field mask selects them.
void WrapAdvNetwork(_QVFAdvNetwork* out, const _LANDAPAdvNetworkSettings& in);
_LANDAPAdvNetworkSettings UnwrapAdvNetwork(const _QVFAdvNetwork& in);

// Date and time; the clock travels as local time text.
void WrapDatetime(_QVFDatetime* out, const _LANDAPDatetime& in);
_LANDAPDatetime UnwrapDatetime(const _QVFDatetime& in);

// Wireless records. The camera packs its options as 4-bit values; a read
// leaves the container's bytes after each text's terminator as they were,
// a write sends zeros there.
void WrapWirelessSettings(_QVFWirelessSettings* out, const _LANDAPWirelessSettings& in);
_LANDAPWirelessSettings UnwrapWirelessSettings(const _QVFWirelessSettings& in);
void WrapSimpleWireless(_QVFSimpleWireless* out, const _LANDAPSimpleWireless& in);
_LANDAPSimpleWireless UnwrapSimpleWireless(const _QVFSimpleWireless& in);
void WrapWirelessCapability(_QVFWirelessCapability* out, const _LANDAPWirelessCapability& in);
void WrapStation(_QVFWirelessSiteSurInfo* out, const _LANDAPWirelessStation& in);
void WrapAssociatedStatus(_QVFWirelessAssociatedStatus* out,
                          const _tLANDAP_Wireless_AssociatedStatus& in);

// Network status, its two addresses as dotted text.
void WrapNetworkStatus(_QVFCamNetworkStatus* out, const _LANDAPNetworkStatus& in);

// An adapter of the host, with how the last search used it, showing
// `shown` of its addresses (null: its first).
void WrapAdapter(_QVFAdapterInfo* out, const ADAPTER_INFO& in, int searched,
                 const AdapterAddress* shown = nullptr);

}  // namespace exported
