// Planning a basic settings change from the field table.
#include "NetworkChange.h"

#include <cctype>

#include "RecordFields.h"

namespace {

// The field as a change list names it: "web port", but "DNS server 1".
std::string ChangeName(const std::string& label)
{
    std::string name = label;
    if (name.size() > 1 && std::isupper(static_cast<unsigned char>(name[0])) &&
        std::islower(static_cast<unsigned char>(name[1])))
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

}  // namespace

NetworkChange PlanNetworkChange(const _QVFCamInfo& current,
                                const std::map<std::string, std::string>& values)
{
    NetworkChange change;
    change.record = current;
    auto note = [&](const Field<_QVFCamInfo>& field, const std::string& shown,
                    const std::string& why) {
        change.keys.push_back(field.key);
        change.values[field.key] = field.value(change.record);
        change.list += (change.list.empty() ? "" : ", ") + ChangeName(field.label) + " " + shown +
                       why;
    };
    for (const Field<_QVFCamInfo>& field : CameraInfoFields()) {
        auto value = values.find(field.key);
        if (value == values.end() || !field.Settable())
            continue;
        field.put(change.record, value->second);
        const Json shown = field.value(change.record);
        // A value the camera already has is no change.
        if (shown == field.value(current))
            continue;
        note(field, shown.is_number() ? shown.dump() : value->second, "");
    }
    // A camera on DHCP would drop a fixed address at its next lease.
    if (values.count("address") > 0 && values.count("dhcp") == 0 &&
        change.record.dhcpEnabled != 0) {
        change.record.dhcpEnabled = 0;
        for (const Field<_QVFCamInfo>& field : CameraInfoFields())
            if (field.key == "dhcp")
                note(field, "off", " (a fixed address turns it off; --dhcp on keeps it)");
    }
    return change;
}

std::string CheckNetworkValue(const std::string& key, std::string& text)
{
    for (const Field<_QVFCamInfo>& field : CameraInfoFields())
        if (field.key == key && field.Settable() && !field.option.empty()) {
            std::string error = field.check(text);
            return error;
        }
    return "not a field that can be changed";
}
