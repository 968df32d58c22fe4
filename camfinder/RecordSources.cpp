// The settings records' requests and getters, one table entry each.
#include "RecordSources.h"

// Pairs the words that name a request in messages with the library call that answers it. Getter
// hides the shape of the call, so ReadRecord and ReadRecordOn can run any of these sources alike.
// Each pair is built once and returned by reference.
const RecordSource<_QVFAdvNetwork>& AdvancedNetworkSource()
{
    // The record type is spelled out because it cannot be deduced from a getter that takes
    // _QVFCamSettings*.
    static const RecordSource<_QVFAdvNetwork> source = {
        {"reading the advanced network settings"}, Getter<_QVFAdvNetwork>(QVFGetAdvNetwork)};
    return source;
}

const RecordSource<_QVFDatetime>& DatetimeSource()
{
    static const RecordSource<_QVFDatetime> source = {{"reading the date and time"},
                                                      Getter<_QVFDatetime>(QVFGetCameraDatetime)};
    return source;
}

const RecordSource<_QVFWirelessSettings>& WirelessSource()
{
    static const RecordSource<_QVFWirelessSettings> source = {
        {"reading the wireless settings"}, Getter<_QVFWirelessSettings>(QVFGetWireless)};
    return source;
}

const RecordSource<_QVFSimpleWireless>& SimpleWirelessSource()
{
    static const RecordSource<_QVFSimpleWireless> source = {
        {"reading the simple wireless settings"}, Getter<_QVFSimpleWireless>(QVFGetSimpleWireless)};
    return source;
}

const RecordSource<_QVFCamNetworkStatus>& NetworkStatusSource()
{
    static const RecordSource<_QVFCamNetworkStatus> source = {
        {"reading the network status"}, Getter<_QVFCamNetworkStatus>(QVFQueryNetworkStatus)};
    return source;
}
