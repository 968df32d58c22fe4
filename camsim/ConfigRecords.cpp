// The configuration's objects for the records cameras store or report
// (advanced network, wireless, stations, network status, ...).
#include "ConfigRecords.h"

#include "ConfigValues.h"

namespace camsim {

using namespace config;

namespace {

// Every record here starts from this, so a field the configuration omits is zero. memset also
// clears padding between members, which matters for records treated as raw bytes. Record must be a
// plain struct without virtual functions or owning members.
template <typename Record>
Record zeroed()
{
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// Fixes the target width to eight bits, so that a value too large for the field is refused and not
// cut down on assignment.
uint8_t byteOf(const json& value, const std::string& at)
{
    return unsignedOf<uint8_t>(value, at);
}

uint32_t wordOf(const json& value, const std::string& at)
{
    return unsignedOf<uint32_t>(value, at);
}

}  // namespace

// The defaults have already been merged in when this runs. A camera that sets only "advByte"
// therefore still gets "switches" from the defaults, and what neither gives stays zero.
_LANDAPAdvNetworkSettings advNetworkFromJson(const json& value, const std::string& where)
{
    auto r = zeroed<_LANDAPAdvNetworkSettings>();
    readFields(value, where, [&](const std::string& key, const json& v, const std::string& at) {
        if (key == "switches") r.switches = byteOf(v, at);
        else if (key == "fieldMask") r.fieldMask = byteOf(v, at);
        else if (key == "advByte") r.advByte = byteOf(v, at);
        else if (key == "advText1") textInto(r.advText1, v, at);
        else if (key == "advText2") textInto(r.advText2, v, at);
        else if (key == "advText3") textInto(r.advText3, v, at);
        else if (key == "advText4") textInto(r.advText4, v, at);
        else if (key == "advText5") textInto(r.advText5, v, at);
        else return false;
        // Reached only after a branch has stored the value. A new field needs its branch before
        // the final else, or its key will be reported as not recognised.
        return true;
    });
    return r;
}

// packedOptions is taken as one ready-made 32-bit number. Nothing here splits it up or compares it
// with the other fields.
_LANDAPWirelessSettings wirelessFromJson(const json& value, const std::string& where)
{
    auto r = zeroed<_LANDAPWirelessSettings>();
    readFields(value, where, [&](const std::string& key, const json& v, const std::string& at) {
        if (key == "settingA") r.settingA = byteOf(v, at);
        else if (key == "settingB") r.settingB = byteOf(v, at);
        else if (key == "ssid") textInto(r.ssid, v, at);
        else if (key == "packedOptions") r.packedOptions.set(wordOf(v, at));
        else if (key == "key1") textInto(r.key1, v, at);
        else if (key == "key2") textInto(r.key2, v, at);
        else if (key == "key3") textInto(r.key3, v, at);
        else if (key == "key4") textInto(r.key4, v, at);
        else if (key == "passphrase") textInto(r.passphrase, v, at);
        else return false;
        return true;
    });
    return r;
}

_LANDAPSimpleWireless simpleWirelessFromJson(const json& value, const std::string& where)
{
    auto r = zeroed<_LANDAPSimpleWireless>();
    readFields(value, where, [&](const std::string& key, const json& v, const std::string& at) {
        if (key == "simpleA") r.simpleA = byteOf(v, at);
        else if (key == "ssid") textInto(r.ssid, v, at);
        else if (key == "simpleB") r.simpleB = static_cast<int8_t>(integer(v, -128, 127, at));
        else if (key == "simpleC") r.simpleC = byteOf(v, at);
        else if (key == "simpleD") r.simpleD = byteOf(v, at);
        else if (key == "simpleE") r.simpleE = byteOf(v, at);
        else if (key == "key") textInto(r.key, v, at);
        else return false;
        return true;
    });
    return r;
}

_LANDAPWirelessCapability capabilityFromJson(const json& value, const std::string& where)
{
    auto r = zeroed<_LANDAPWirelessCapability>();
    // Lets the digit at the end of the key choose the member. The order must follow the names,
    // since position 3 stands for capByte3.
    uint8_t* bytes[] = {&r.capByte0, &r.capByte1, &r.capByte2, &r.capByte3, &r.capByte4, &r.capByte5};
    readFields(value, where, [&](const std::string& key, const json& v, const std::string& at) {
        if (key == "capWord0") r.capWord0.set(wordOf(v, at));
        else if (key == "capWord1") r.capWord1.set(wordOf(v, at));
        else if (key.size() == 8 && key.compare(0, 7, "capByte") == 0 && key[7] >= '0' && key[7] <= '5')
            *bytes[key[7] - '0'] = byteOf(v, at);
        else return false;
        return true;
    });
    return r;
}

// Keeps the order of the list, and an empty list gives no stations. Because a merge replaces lists
// whole, a camera's own stations are never mixed with those of the defaults.
std::vector<_LANDAPWirelessStation> stationsFromJson(const json& value, const std::string& where)
{
    if (!value.is_array()) fail(where, "expected a list of stations");
    std::vector<_LANDAPWirelessStation> stations;
    for (size_t i = 0; i < value.size(); ++i) {
        // A new zeroed record for each entry keeps a field that one station omits from taking over
        // the value of the station before it.
        auto r = zeroed<_LANDAPWirelessStation>();
        readFields(value[i], where + "[" + std::to_string(i) + "]",
                   [&](const std::string& key, const json& v, const std::string& at) {
                       if (key == "ssid") textInto(r.ssid, v, at);
                       else if (key == "stationValue") r.stationValue = byteOf(v, at);
                       else if (key == "stationOptions") r.stationOptions.set(unsignedOf<uint16_t>(v, at));
                       else return false;
                       return true;
                   });
        stations.push_back(r);
    }
    return stations;
}

// All three fields are optional, so an empty object gives the same all-zero status as leaving the
// key out.
_tLANDAP_Wireless_AssociatedStatus associatedStatusFromJson(const json& value, const std::string& where)
{
    auto r = zeroed<_tLANDAP_Wireless_AssociatedStatus>();
    readFields(value, where, [&](const std::string& key, const json& v, const std::string& at) {
        if (key == "assocWord0") r.assocWord0.set(wordOf(v, at));
        else if (key == "assocWord1") r.assocWord1.set(wordOf(v, at));
        else if (key == "ssid") textInto(r.ssid, v, at);
        else return false;
        return true;
    });
    return r;
}

// The two address fields go through address, which yields network order as for the camera's own
// addresses. The three words are plain numbers.
_LANDAPNetworkStatus networkStatusFromJson(const json& value, const std::string& where)
{
    auto r = zeroed<_LANDAPNetworkStatus>();
    readFields(value, where, [&](const std::string& key, const json& v, const std::string& at) {
        if (key == "statusWord0") r.statusWord0.set(wordOf(v, at));
        else if (key == "statusAddress0") r.statusAddress0.set(address(v, at));
        else if (key == "statusWord1") r.statusWord1.set(wordOf(v, at));
        else if (key == "statusAddress1") r.statusAddress1.set(address(v, at));
        else if (key == "statusWord2") r.statusWord2.set(wordOf(v, at));
        else return false;
        return true;
    });
    return r;
}

_TILVOProcStatus procStateFromJson(const json& value, const std::string& where)
{
    auto r = zeroed<_TILVOProcStatus>();
    // The position in the list selects the word, so [7, 2] sets procState0 to 7 and procState1 to
    // 2 and leaves the other two at zero.
    Le32* words[] = {&r.procState0, &r.procState1, &r.procState2, &r.procState3};
    // This check has to come before the loop, because a fifth number would index past the end of
    // `words`.
    if (!value.is_array() || value.size() > 4) fail(where, "expected a list of up to 4 numbers");
    for (size_t i = 0; i < value.size(); ++i)
        words[i]->set(wordOf(value[i], where + "[" + std::to_string(i) + "]"));
    return r;
}

}  // namespace camsim
