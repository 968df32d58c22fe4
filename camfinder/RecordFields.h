// The field table of each library record camfinder shows or changes.
#pragma once

#include <vector>

#include "FieldTable.h"
#include "QVFLANFinderLib.h"

// Gives each library record a table of Field entries, from which the show and change commands
// build their reports and options. Each function returns a reference to a table that lasts as long
// as the program, so commands can hold it. Pick copies chosen entries into a new vector.
const std::vector<Field<_QVFCamInfo>>& CameraInfoFields();
const std::vector<Field<_QVFCamNetwork>>& NetworkFields();
const std::vector<Field<_QVFAdvNetwork>>& AdvancedNetworkFields();
const std::vector<Field<_QVFDatetime>>& DatetimeFields();
const std::vector<Field<_QVFWirelessSettings>>& WirelessFields();
const std::vector<Field<_QVFSimpleWireless>>& SimpleWirelessFields();
const std::vector<Field<_QVFWirelessCapability>>& WirelessCapabilityFields();
const std::vector<Field<_QVFWirelessAssociatedStatus>>& AssociationFields();
const std::vector<Field<_QVFCamNetworkStatus>>& NetworkStatusFields();
const std::vector<Field<_QVFWirelessSiteSurInfo>>& StationFields();

// The fields of `fields` named by `keys`, in that order.
template <typename Record>
std::vector<Field<Record>> Pick(const std::vector<Field<Record>>& fields,
                                const std::vector<std::string>& keys)
{
    // A key the table lacks is skipped. ShowRecord keeps only a reference, so the picked vector
    // must outlive its command.
    std::vector<Field<Record>> picked;
    for (const std::string& key : keys)
        for (const Field<Record>& field : fields)
            if (field.key == key)
                picked.push_back(field);
    return picked;
}
