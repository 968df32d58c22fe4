// Where each settings record is read from: the request as the messages name
// it, and the library's getter. One home for the commands that show a
// record and those that read them all (inventory, backup).
#pragma once

#include "RecordCommands.h"

const RecordSource<_QVFAdvNetwork>& AdvancedNetworkSource();
const RecordSource<_QVFDatetime>& DatetimeSource();
const RecordSource<_QVFWirelessSettings>& WirelessSource();
const RecordSource<_QVFSimpleWireless>& SimpleWirelessSource();
const RecordSource<_QVFCamNetworkStatus>& NetworkStatusSource();
