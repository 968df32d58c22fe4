// The field tables: labels, options and ranges of every record, once.
#include "RecordFields.h"

#include "Session.h"
#include "Validation.h"

namespace {

// The library keeps 64 bytes per advanced text; one stays for the terminator.
constexpr size_t kAdvancedTextLimit = 63;

// Numbered("Text", 3) gives "Text 3". It serves labels and help texts; keys and option names are
// joined without the space, as in advText3 and --adv-text3.
std::string Numbered(const std::string& word, int number)
{
    return word + " " + std::to_string(number);
}

}  // namespace

// Ignores case, so "ON" passes as well as "on"; other words, such as "yes" or "1", are refused
// while the command line is parsed.
CLI::Validator OnOff()
{
    return CLI::IsMember({"on", "off"}, CLI::ignore_case);
}

// The table is built at the first call and lives until the program ends. That matters because
// ShowRecord and ChangeRecord keep a reference to it, not a copy. Here only the entries with
// .Option name a command-line option; the model, the flags, the ident fields and the clock have
// none.
const std::vector<Field<_QVFCamInfo>>& CameraInfoFields()
{
    using R = _QVFCamInfo;
    static const std::vector<Field<R>> fields = {
        TextField("name", "Name", &R::cameraName)
            .Option("--name", "the camera's name", CameraName()),
        TextField("model", "Model", &R::modelName),
        ComputedField<R>("hardwareAddress", "Hardware address",
                         [](const R& info) {
                             // The address is an array of bytes in the record, so this entry
                             // computes its text instead of pointing TextField at a member.
                             return Json(FormatHardwareAddress(info.macAddress.addr));
                         }),
        TextField("address", "Address", &R::ipAddress)
            .Option("--ip,--address", "its address", Ipv4Address()),
        TextField("mask", "Mask", &R::subnetMask).Option("--mask", "its subnet mask", SubnetMask()),
        TextField("gateway", "Gateway", &R::gateway)
            .Option("--gateway", "its gateway", Ipv4Address()),
        TextField("dns1", "DNS server 1", &R::dns1)
            .Option("--dns1", "first DNS server", Ipv4Address()),
        TextField("dns2", "DNS server 2", &R::dns2)
            .Option("--dns2", "second DNS server", Ipv4Address()),
        NumberField("webPort", "Web port", &R::webPort)
            .Option("--web-port", "web port (1 to 65535)", CLI::Range(1, 65535)),
        SwitchField("dhcp", "DHCP", &R::dhcpEnabled)
            .Option("--dhcp", "take the address by DHCP", OnOff()),
        NumberField("flags1", "Flags 1", &R::flags1),
        NumberField("flags2", "Flags 2", &R::flags2),
        TextField("identText1", "Ident text 1", &R::identText1),
        TextField("identText2", "Ident text 2", &R::identText2),
        TextField("identText3", "Ident text 3", &R::identText3),
        NumberField("identWord", "Ident word", &R::identWord),
        NumberField("identValue", "Ident value", &R::identValue),
        NumberField("clockTime", "Clock (s since 1970)", &R::clockTime),
        ComputedField<R>("clock", "Clock",
                         [](const R& info) {
                             // The same member as clockTime above, under a key of its own: that
                             // entry gives the number for programs, this one the local time for
                             // people. LoadField reads the member from the packed record, where a
                             // plain reference could be misaligned.
                             return Json(LocalTimeText(LoadField(info, &R::clockTime)));
                         }),
        NumberField("clockWord", "Clock word", &R::clockWord),
        NumberField("clockByte", "Clock byte", &R::clockByte),
    };
    return fields;
}

// The keys are those CameraInfoFields uses for the same settings, so a reader of the JSON finds
// "address" or "dns1" under one name in both. No entry has an option here.
const std::vector<Field<_QVFCamNetwork>>& NetworkFields()
{
    using R = _QVFCamNetwork;
    static const std::vector<Field<R>> fields = {
        SwitchField("dhcp", "DHCP", &R::dhcpEnabled),
        TextField("address", "Address", &R::ipAddress),
        TextField("mask", "Mask", &R::subnetMask),
        TextField("gateway", "Gateway", &R::gateway),
        TextField("dns1", "DNS server 1", &R::dns1),
        TextField("dns2", "DNS server 2", &R::dns2),
    };
    return fields;
}

const std::vector<Field<_QVFAdvNetwork>>& AdvancedNetworkFields()
{
    using R = _QVFAdvNetwork;
    // One number makes the key, the label and the option: text(3, ...) gives advText3, "Text 3"
    // and --adv-text3. The member's type fixes the array at 64 bytes, so a text of another size
    // does not compile here and cannot get the wrong limit.
    auto text = [](int number, char (R::*member)[64]) {
        return TextField("advText" + std::to_string(number), Numbered("Text", number), member)
            .Option("--adv-text" + std::to_string(number), Numbered("text", number),
                    TextOfAtMost(kAdvancedTextLimit));
    };
    // The switches are 32-bit words in the record, but the command line takes only on or off for
    // them.
    auto onOff = [](int number, uint32_t R::*member) {
        return SwitchField("switch" + std::to_string(number), Numbered("Switch", number), member)
            .Option("--switch" + std::to_string(number), "on or off", OnOff());
    };
    // The order of the entries is also the order of their options in --help, apart from those a
    // command puts first through optionOrder. fieldMask has no option.
    static const std::vector<Field<R>> fields = {
        NumberField("fieldMask", "Field mask", &R::fieldMask),
        onOff(0, &R::switch0),
        onOff(1, &R::switch1),
        onOff(2, &R::switch2),
        text(1, &R::advText1),
        text(2, &R::advText2),
        RangeField("advByte", "Byte", &R::advByte, "--adv-byte", 0, 255),
        text(3, &R::advText3),
        text(4, &R::advText4),
        text(5, &R::advText5),
    };
    return fields;
}

// The clock comes twice from one member, first as local time and then as the stored number. The
// keys clock, clockTime, clockWord and clockByte match those in CameraInfoFields.
const std::vector<Field<_QVFDatetime>>& DatetimeFields()
{
    using R = _QVFDatetime;
    static const std::vector<Field<R>> fields = {
        ComputedField<R>("clock", "Clock",
                         [](const R& datetime) {
                             return Json(LocalTimeText(LoadField(datetime, &R::clockTime)));
                         }),
        NumberField("clockTime", "Clock (s since 1970)", &R::clockTime),
        NumberField("clockWord", "Clock word", &R::clockWord),
        NumberField("clockByte", "Clock byte", &R::clockByte),
        NumberField("clockByte2", "Clock byte 2", &R::clockByte2),
        TextField("clockText2", "Clock text 2", &R::clockText2),
    };
    return fields;
}

const std::vector<Field<_QVFWirelessSettings>>& WirelessFields()
{
    using R = _QVFWirelessSettings;
    // The options are 4-bit values in the camera.
    auto option = [](int number, int32_t R::*member) {
        // The member is a 32-bit integer, so its type would let through far more than the camera's
        // 4 bits hold; the range stops at 15, the largest 4-bit value. option(3, ...) gives the
        // key option3, the label "Option 3" and --option3.
        return RangeField("option" + std::to_string(number), Numbered("Option", number), member,
                          "--option" + std::to_string(number), 0, 15);
    };
    // The secrets come last and name no option, unlike the range entries above them.
    // ChangeRecordCommand looks for secret entries to build the help of --keys-file, as key1=...,
    // key2=... and so on, and reads their values from that file. The number that ends each one is
    // its length limit.
    static const std::vector<Field<R>> fields = {
        TextField("ssid", "SSID", &R::ssid)
            .Option("--ssid", "the wireless network's name", TextOfAtMost(35)),
        RangeField("settingA", "Setting A", &R::settingA, "--setting-a", 0, 255),
        RangeField("settingB", "Setting B", &R::settingB, "--setting-b", 0, 255),
        option(0, &R::option0),
        option(1, &R::option1),
        option(2, &R::option2),
        option(3, &R::option3),
        option(4, &R::option4),
        option(5, &R::option5),
        option(6, &R::option6),
        SecretField("key1", "Key 1", &R::key1, 31),
        SecretField("key2", "Key 2", &R::key2, 31),
        SecretField("key3", "Key 3", &R::key3, 31),
        SecretField("key4", "Key 4", &R::key4, 31),
        SecretField("passphrase", "Passphrase", &R::passphrase, 67),
    };
    return fields;
}

const std::vector<Field<_QVFSimpleWireless>>& SimpleWirelessFields()
{
    using R = _QVFSimpleWireless;
    // simpleB alone takes a signed byte, -128 to 127; the other four take 0 to 255. With a single
    // secret in the table, the help of --keys-file speaks of "a line key=..." where WirelessFields
    // gets "lines".
    static const std::vector<Field<R>> fields = {
        TextField("ssid", "SSID", &R::ssid)
            .Option("--ssid", "the wireless network's name", TextOfAtMost(35)),
        RangeField("simpleA", "Simple A", &R::simpleA, "--simple-a", 0, 255),
        RangeField("simpleB", "Simple B", &R::simpleB, "--simple-b", -128, 127),
        RangeField("simpleC", "Simple C", &R::simpleC, "--simple-c", 0, 255),
        RangeField("simpleD", "Simple D", &R::simpleD, "--simple-d", 0, 255),
        RangeField("simpleE", "Simple E", &R::simpleE, "--simple-e", 0, 255),
        // The camera's field holds 66 characters and a terminator.
        SecretField("key", "Key", &R::key, 66),
    };
    return fields;
}

const std::vector<Field<_QVFWirelessCapability>>& WirelessCapabilityFields()
{
    using R = _QVFWirelessCapability;
    // byte(2, ...) gives the key capByte2 and the label "Byte 2". The helper sets no option, so
    // this table only describes values to show.
    auto byte = [](int number, uint8_t R::*member) {
        return NumberField("capByte" + std::to_string(number), Numbered("Byte", number), member);
    };
    static const std::vector<Field<R>> fields = {
        NumberField("capWord0", "Word 0", &R::capWord0),
        byte(0, &R::capByte0),
        byte(1, &R::capByte1),
        byte(2, &R::capByte2),
        byte(3, &R::capByte3),
        byte(4, &R::capByte4),
        byte(5, &R::capByte5),
        NumberField("capWord1", "Word 1", &R::capWord1),
    };
    return fields;
}

const std::vector<Field<_QVFWirelessAssociatedStatus>>& AssociationFields()
{
    using R = _QVFWirelessAssociatedStatus;
    // The label "Word 0" also stands in the capability and network status tables; the key's
    // prefix, here assoc, tells the values apart in JSON.
    static const std::vector<Field<R>> fields = {
        TextField("ssid", "SSID", &R::ssid),
        NumberField("assocWord0", "Word 0", &R::assocWord0),
        NumberField("assocWord1", "Word 1", &R::assocWord1),
    };
    return fields;
}

const std::vector<Field<_QVFCamNetworkStatus>>& NetworkStatusFields()
{
    using R = _QVFCamNetworkStatus;
    // Words and addresses are numbered separately, each from 0, and listed in turn, so "Word 1"
    // follows "Address 0".
    static const std::vector<Field<R>> fields = {
        NumberField("statusWord0", "Word 0", &R::statusWord0),
        TextField("statusAddress0", "Address 0", &R::statusAddress0),
        NumberField("statusWord1", "Word 1", &R::statusWord1),
        TextField("statusAddress1", "Address 1", &R::statusAddress1),
        NumberField("statusWord2", "Word 2", &R::statusWord2),
    };
    return fields;
}

const std::vector<Field<_QVFWirelessSiteSurInfo>>& StationFields()
{
    using R = _QVFWirelessSiteSurInfo;
    // The prefix in stationOption0 keeps it apart from option0 of WirelessFields, though both are
    // labelled "Option 0". The key ssid is the same in all four tables that have it.
    static const std::vector<Field<R>> fields = {
        TextField("ssid", "SSID", &R::ssid),
        NumberField("stationValue", "Value", &R::stationValue),
        NumberField("stationOption0", "Option 0", &R::stationOption0),
        NumberField("stationOption1", "Option 1", &R::stationOption1),
        NumberField("stationOption2", "Option 2", &R::stationOption2),
        NumberField("stationOption3", "Option 3", &R::stationOption3),
    };
    return fields;
}
