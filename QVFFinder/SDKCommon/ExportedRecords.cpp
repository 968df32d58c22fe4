// Conversions between the exported records and the LANDAP records.
#include "ExportedRecords.h"

#include <arpa/inet.h>

#include "BCCommon.h"
#include "LANDAPTime.h"

namespace exported {

namespace {

// A caller's record may end here because UnwrapBasicSettings reads none of the fields that
// WrapCamInfo writes after webPort. Adding a later field to that function means raising this limit
// too.
constexpr uint32_t kMinCamInfoBodySize = 156;  // up to and including webPort

// Copies the dotted text of an address with its terminator; bytes after
// the terminator keep what the caller had there.
void WriteAddressText(char (&field)[16], uint32_t address)
{
    const char* text = inet_ltoa(address);
    std::memcpy(field, text, std::strlen(text) + 1);
}

// Dotted text read back the way inet_addr reads it: anything that is not a
// dotted IPv4 address becomes 255.255.255.255.
uint32_t ReadAddressText(const char (&field)[16])
{
    // One byte more than the field, zeroed beforehand, so a caller's text that uses all 16 bytes
    // without a terminator still ends inside this buffer.
    char text[17] = {};
    std::memcpy(text, field, sizeof field);
    return inet_addr(text);
}

// Negative values keep their 32-bit pattern: -1 is stored as four 0xFF bytes.
void StoreInt(int32_t* field, int32_t value)
{
    le::store32(field, static_cast<uint32_t>(value));
}

// The low 8 bits of a 32-bit little-endian field.
uint8_t LowByte(const void* field)
{
    // Higher bits are dropped, not clamped: 300 comes back as 44, and 256 as 0.
    return static_cast<uint8_t>(le::load32(field) & 0xFFu);
}

// The 4-bit value number `position` of a packed word.
int32_t Nibble(uint32_t packed, unsigned position)
{
    // Position 0 is the lowest 4 bits. With packed 0x321, position 1 shifts right by 4 to 0x32 and
    // keeps 2.
    return static_cast<int32_t>((packed >> (4 * position)) & 0x0Fu);
}

// A value's low 4 bits, shifted to slot `position` of a packed word.
uint32_t ToNibble(const int32_t& field, unsigned position)
{
    // Masking before the shift keeps an oversized value out of its neighbours' slots: 0x12 at
    // position 2 gives 0x200, not 0x1200.
    return (le::load32(&field) & 0x0Fu) << (4 * position);
}

}  // namespace

void WriteHeader(_QVFCamSettings* settings, uint32_t bodySize)
{
    le::store32(&settings->version, QVF_SETTINGS_VERSION);
    le::store32(&settings->bodySize, bodySize);
}

bool HasHeader(const _QVFCamSettings& settings, uint32_t bodySize)
{
    // Both fields are loaded as little-endian, matching how WriteHeader stores them, so the check
    // does not depend on the host's byte order.
    return le::load32(&settings.version) == QVF_SETTINGS_VERSION &&
           le::load32(&settings.bodySize) == bodySize;
}

bool HasCamInfoHeader(const _QVFCamSettings& settings)
{
    // The size is a lower bound here: 156 and anything above it pass, 155 does not. HasHeader, in
    // contrast, wants one exact size.
    return le::load32(&settings.version) == QVF_SETTINGS_VERSION &&
           le::load32(&settings.bodySize) >= kMinCamInfoBodySize;
}

// ---- Camera information and basic settings ----

void WrapCamInfo(_QVFCamInfo* out, const _LANDAP_Device_Info& in)
{
    // The header announces the full body size, although HasCamInfoHeader accepts a shorter record
    // when the caller hands one in.
    WriteHeader(&out->header, QVF_CAMINFO_BODY_SIZE);
    le::store32(&out->dhcpEnabled, in.dhcpEnabled);
    WriteAddressText(out->ipAddress, in.ipAddress.get());
    WriteAddressText(out->subnetMask, in.subnetMask.get());
    WriteAddressText(out->gateway, in.gateway.get());
    WriteAddressText(out->dns1, in.dns1.get());
    WriteAddressText(out->dns2, in.dns2.get());
    // The two flag bytes change places in the exported record.
    out->flags2 = in.flags2;
    out->flags1 = in.flags1;
    // The name and the ident and model texts are copied as whole fields, unlike with CopyText:
    // bytes after a terminator come along, and no terminator is added to a text that fills its
    // field.
    std::memcpy(out->cameraName, in.cameraName, sizeof out->cameraName);
    le::store16(&out->webPort, in.webPort.get());
    out->macAddress = in.macAddress;
    std::memcpy(out->identText1, in.identText1, sizeof out->identText1);
    std::memcpy(out->identText2, in.identText2, sizeof out->identText2);
    std::memcpy(out->modelName, in.modelName, sizeof out->modelName);
    std::memcpy(out->identText3, in.identText3, sizeof out->identText3);
    le::store16(&out->identWord, in.identWord.get());
    le::store32(&out->identValue, in.identValue.get());
    uint32_t clock = 0;
    // When the conversion returns 0, clockTime keeps what the caller had there, while the other
    // clock fields are still written.
    if (LANDAPTimeToSystemTime(in.clockText, &clock) != 0)
        le::store32(&out->clockTime, clock);
    le::store16(&out->clockWord, in.clockWord.get());
    out->clockByte = in.clockByte;
}

_LANDAP_Basic_Set UnwrapBasicSettings(const _QVFCamInfo& in)
{
    // Starting from zeros gives any field not set below a defined value before the record is sent.
    _LANDAP_Basic_Set set = {};
    set.dhcpEnabled = LowByte(&in.dhcpEnabled);
    set.ipAddress.set(ReadAddressText(in.ipAddress));
    set.subnetMask.set(ReadAddressText(in.subnetMask));
    set.gateway.set(ReadAddressText(in.gateway));
    set.dns1.set(ReadAddressText(in.dns1));
    set.dns2.set(ReadAddressText(in.dns2));
    set.flags2 = in.flags2;
    set.flags1 = in.flags1;
    std::memcpy(set.cameraName, in.cameraName, sizeof set.cameraName);
    set.webPort.set(le::load16(&in.webPort));
    return set;
}

// This record gets no header, and its source holds the addresses as plain integers, so they are
// passed on without the get() that the LANDAP records need.
void WrapCamNetwork(_QVFCamNetwork* out, const _NetworkSetting& in)
{
    le::store32(&out->dhcpEnabled, static_cast<uint32_t>(in.dhcpEnabled));
    WriteAddressText(out->ipAddress, in.ipAddress);
    WriteAddressText(out->subnetMask, in.subnetMask);
    WriteAddressText(out->gateway, in.gateway);
    WriteAddressText(out->dns1, in.dns1);
    WriteAddressText(out->dns2, in.dns2);
}

// ---- Advanced network settings ----

void WrapAdvNetwork(_QVFAdvNetwork* out, const _LANDAPAdvNetworkSettings& in)
{
    le::store32(&out->fieldMask, in.fieldMask);
    // Each switch is stored as its masked bit, not as 0 or 1: switches 0x05 gives switch0 = 1,
    // switch2 = 4 and switch1 = 0. Readers should test for nonzero, as UnwrapAdvNetwork does.
    le::store32(&out->switch0, in.switches & 0x01u);
    le::store32(&out->switch2, in.switches & 0x04u);
    le::store32(&out->switch1, in.switches & 0x02u);
    CopyText(out->advText1, in.advText1, TextFit::MayFill);
    CopyText(out->advText2, in.advText2, TextFit::MayFill);
    out->advByte = in.advByte;
    CopyText(out->advText3, in.advText3, TextFit::MayFill);
    CopyText(out->advText4, in.advText4, TextFit::MayFill);
    CopyText(out->advText5, in.advText5, TextFit::MayFill);
}

_LANDAPAdvNetworkSettings UnwrapAdvNetwork(const _QVFAdvNetwork& in)
{
    _LANDAPAdvNetworkSettings out = {};
    // Only the low byte of the mask counts. A switch is set when its mask bit is on and its field
    // is nonzero: mask 0x03 with switch0 = 1, switch1 = 0 and switch2 = 4 gives switches 0x01,
    // since switch2 is not selected.
    const uint8_t mask = LowByte(&in.fieldMask);
    if ((mask & 0x01) && le::load32(&in.switch0))
        out.switches |= 0x01;
    if ((mask & 0x04) && le::load32(&in.switch2))
        out.switches |= 0x04;
    // Without this bit textPairSet and both texts stay zero from the initialization, whatever the
    // caller's record holds in them.
    if (mask & 0x08) {
        out.textPairSet = 1;
        CopyText(out.advText1, in.advText1, TextFit::MayFill);
        CopyText(out.advText2, in.advText2, TextFit::MayFill);
    }
    if ((mask & 0x02) && le::load32(&in.switch1))
        out.switches |= 0x02;
    // The mask travels with the record, so a switch that was selected and turned off differs from
    // one that was not selected, though both leave a zero bit in switches.
    out.fieldMask = mask;
    // This byte and the three texts below are copied whatever the mask says.
    out.advByte = in.advByte;
    CopyText(out.advText3, in.advText3, TextFit::MayFill);
    CopyText(out.advText4, in.advText4, TextFit::MayFill);
    CopyText(out.advText5, in.advText5, TextFit::MayFill);
    return out;
}

// ---- Date and time ----

void WrapDatetime(_QVFDatetime* out, const _LANDAPDatetime& in)
{
    WriteHeader(&out->header, QVF_DATETIME_BODY_SIZE);
    uint32_t clock = 0;
    // A return of 0 leaves the caller's clockTime as it was, so it is not proof of a fresh
    // reading.
    if (LANDAPTimeToSystemTime(in.clockText, &clock) != 0)
        le::store32(&out->clockTime, clock);
    le::store16(&out->clockWord, in.clockWord.get());
    // The camera's single bytes are widened to 32-bit fields here; UnwrapDatetime takes back just
    // their low bytes.
    le::store32(&out->clockByte, in.clockByte);
    le::store32(&out->clockByte2, in.clockByte2);
    std::memcpy(out->clockText2, in.clockText2, sizeof out->clockText2);
}

_LANDAPDatetime UnwrapDatetime(const _QVFDatetime& in)
{
    _LANDAPDatetime out = {};
    // The converter takes a pointer to a native integer, so the little-endian field is loaded into
    // a local first.
    uint32_t clock = le::load32(&in.clockTime);
    SystemTimeToLANDAPTime(&clock, out.clockText, sizeof out.clockText);
    out.clockWord.set(le::load16(&in.clockWord));
    out.clockByte = LowByte(&in.clockByte);
    out.clockByte2 = LowByte(&in.clockByte2);
    std::memcpy(out.clockText2, in.clockText2, sizeof out.clockText2);
    return out;
}

// ---- Wireless ----

void WrapWirelessSettings(_QVFWirelessSettings* out, const _LANDAPWirelessSettings& in)
{
    const uint32_t options = in.packedOptions.get();  // bits 28-31 are not reported
    StoreInt(&out->settingA, in.settingA);
    // Field numbers match nibble positions even though the fields are not filled in numeric order:
    // options 0x321 gives option0 = 1, option1 = 2 and option2 = 3.
    StoreInt(&out->option0, Nibble(options, 0));
    CopyText(out->ssid, in.ssid);
    StoreInt(&out->settingB, in.settingB);
    StoreInt(&out->option2, Nibble(options, 2));
    StoreInt(&out->option1, Nibble(options, 1));
    StoreInt(&out->option3, Nibble(options, 3));
    StoreInt(&out->option4, Nibble(options, 4));
    StoreInt(&out->option5, Nibble(options, 5));
    CopyText(out->key1, in.key1);
    CopyText(out->key2, in.key2);
    CopyText(out->key3, in.key3);
    CopyText(out->key4, in.key4);
    CopyText(out->passphrase, in.passphrase);
    StoreInt(&out->option6, Nibble(options, 6));
}

_LANDAPWirelessSettings UnwrapWirelessSettings(const _QVFWirelessSettings& in)
{
    _LANDAPWirelessSettings out = {};
    out.settingA = LowByte(&in.settingA);
    out.settingB = LowByte(&in.settingB);
    CopyText(out.ssid, in.ssid);
    // Seven nibbles fill bits 0-27, and bits 28-31 go out as zero. Settings read with
    // WrapWirelessSettings and written back therefore do not carry over what the camera had in
    // those four bits.
    out.packedOptions.set(ToNibble(in.option0, 0) | ToNibble(in.option1, 1) |
                          ToNibble(in.option2, 2) | ToNibble(in.option3, 3) |
                          ToNibble(in.option4, 4) | ToNibble(in.option5, 5) |
                          ToNibble(in.option6, 6));
    CopyText(out.key1, in.key1);
    CopyText(out.key2, in.key2);
    CopyText(out.key3, in.key3);
    CopyText(out.key4, in.key4);
    CopyText(out.passphrase, in.passphrase);
    return out;
}

void WrapSimpleWireless(_QVFSimpleWireless* out, const _LANDAPSimpleWireless& in)
{
    StoreInt(&out->simpleA, in.simpleA);
    CopyText(out->ssid, in.ssid);
    StoreInt(&out->simpleB, in.simpleB);  // the one signed value
    StoreInt(&out->simpleC, in.simpleC);
    StoreInt(&out->simpleD, in.simpleD);
    StoreInt(&out->simpleE, in.simpleE);
    CopyText(out->key, in.key);
}

_LANDAPSimpleWireless UnwrapSimpleWireless(const _QVFSimpleWireless& in)
{
    _LANDAPSimpleWireless out = {};
    out.simpleA = LowByte(&in.simpleA);
    CopyText(out.ssid, in.ssid);
    // The cast restores the sign that LowByte loses: -1 is held as 0xFFFFFFFF, its low byte is
    // 255, and that becomes -1 again. Values outside -128 to 127 wrap, so 200 becomes -56.
    out.simpleB = static_cast<int8_t>(LowByte(&in.simpleB));
    out.simpleC = LowByte(&in.simpleC);
    out.simpleD = LowByte(&in.simpleD);
    out.simpleE = LowByte(&in.simpleE);
    CopyText(out.key, in.key);  // the camera's field holds one character less
    return out;
}

void WrapWirelessCapability(_QVFWirelessCapability* out, const _LANDAPWirelessCapability& in)
{
    le::store32(&out->capWord0, in.capWord0.get());
    // Single bytes have no byte order and are assigned directly; just the two words around them go
    // through the little-endian store.
    out->capByte0 = in.capByte0;
    out->capByte1 = in.capByte1;
    out->capByte2 = in.capByte2;
    out->capByte3 = in.capByte3;
    out->capByte4 = in.capByte4;
    out->capByte5 = in.capByte5;
    le::store32(&out->capWord1, in.capWord1.get());
}

void WrapStation(_QVFWirelessSiteSurInfo* out, const _LANDAPWirelessStation& in)
{
    CopyText(out->ssid, in.ssid);
    StoreInt(&out->stationValue, in.stationValue);
    // Four nibbles use up the whole 16-bit word: 0x4321 gives the options 1, 2, 3 and 4 in order.
    const uint16_t options = in.stationOptions.get();
    StoreInt(&out->stationOption0, Nibble(options, 0));
    StoreInt(&out->stationOption1, Nibble(options, 1));
    StoreInt(&out->stationOption2, Nibble(options, 2));
    StoreInt(&out->stationOption3, Nibble(options, 3));
}

void WrapAssociatedStatus(_QVFWirelessAssociatedStatus* out,
                          const _tLANDAP_Wireless_AssociatedStatus& in)
{
    le::store32(&out->assocWord0, in.assocWord0.get());
    le::store32(&out->assocWord1, in.assocWord1.get());
    CopyText(out->ssid, in.ssid);
}

// ---- Network status ----

void WrapNetworkStatus(_QVFCamNetworkStatus* out, const _LANDAPNetworkStatus& in)
{
    le::store32(&out->statusWord0, in.statusWord0.get());
    WriteAddressText(out->statusAddress0, in.statusAddress0.get());
    le::store32(&out->statusWord1, in.statusWord1.get());
    WriteAddressText(out->statusAddress1, in.statusAddress1.get());
    le::store32(&out->statusWord2, in.statusWord2.get());
}

// ---- Adapters ----

void WrapAdapter(_QVFAdapterInfo* out, const ADAPTER_INFO& in, int searched,
                 const AdapterAddress* shown)
{
    // Unlike the other Wrap functions, this one clears the whole record first, so nothing the
    // caller had there survives and the fields skipped below read as empty.
    std::memset(out, 0, sizeof *out);
    CopyText(out->name, in.name);
    // The first address is recognized by its place in the list, not by its value, so `shown`
    // should point into in.addresses. For the first address, a null pointer or an empty list, the
    // adapter's own ready-made texts are used instead.
    if (shown && !in.addresses.empty() && shown != &in.addresses.front()) {
        WriteAddressText(out->ipAddress, shown->address);
        WriteAddressText(out->subnetMask, shown->mask);
        WriteAddressText(out->broadcast, shown->address | ~shown->mask);
    } else {
        CopyText(out->ipAddress, in.localIP);
        CopyText(out->subnetMask, in.netMask);
        CopyText(out->broadcast, in.broadcastAddr);
    }
    // With no gateway the field stays an empty text from the clearing above, rather than showing
    // 0.0.0.0.
    if (in.gateway != 0)
        WriteAddressText(out->gateway, in.gateway);
    le::store32(&out->ifIndex, in.ifIndex);
    StoreInt(&out->searched, searched);
    out->hwAddress = in.hwAddr;
}

}  // namespace exported
