// Replies to the read commands: whatever arrives, a result of 0 only comes
// from this camera's answer to this request, and the record handed out
// stays within its size.
#include <memory>

#include "Harness.h"

namespace {

// Each read into a record of its exact size on the heap, so that a write
// past it is seen.
template <typename Record, typename Read>
int ReadInto(Read read)
{
    std::unique_ptr<Record> record(new Record());
    return read(record.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fakenet::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned pick = harness::Selector(data, size, 9);
    std::vector<fakenet::Datagram> datagrams = fakenet::Parse(data, size);
    harness::Camera camera;
    const uint16_t seq = harness::kSequence;
    int result = -1;
    {
        fakenet::Session net(datagrams);
        switch (pick) {
        case 0:
            result = ReadInto<_LANDAPAdvNetworkSettings>(
                [&](_LANDAPAdvNetworkSettings* r) { return camera.GetCameraAdvNetwork(r, seq); });
            break;
        case 1:
            result = camera.GetDDNSProviderList(seq);
            break;
        case 2:
            result = ReadInto<_LANDAPDatetime>(
                [&](_LANDAPDatetime* r) { return camera.GetCameraDatetime(r, seq); });
            break;
        case 3:
            result = ReadInto<_LANDAPWirelessSettings>(
                [&](_LANDAPWirelessSettings* r) { return camera.GetCameraWireless(r, seq); });
            break;
        case 4:
            result = ReadInto<_LANDAPWirelessCapability>(
                [&](_LANDAPWirelessCapability* r) { return camera.GetCameraWirelessCap(r, seq); });
            break;
        case 5:
            result = ReadInto<_LANDAPSimpleWireless>(
                [&](_LANDAPSimpleWireless* r) { return camera.GetCameraSimpleWireless(r, seq); });
            break;
        case 6:
            result = ReadInto<_tLANDAP_Wireless_AssociatedStatus>(
                [&](_tLANDAP_Wireless_AssociatedStatus* r) {
                    return camera.GetWirelessAssociatedStatus(r, seq);
                });
            break;
        case 7:
            result = ReadInto<_LANDAPNetworkStatus>(
                [&](_LANDAPNetworkStatus* r) { return camera.QueryNetworkStatus(r, seq); });
            break;
        default:
            result = ReadInto<_TILVOURL>([&](_TILVOURL* r) { return camera.QueryTilvoURL(r, seq); });
            break;
        }
    }
    HARNESS_CHECK(result == get_rule::kDone || result == get_rule::kNoReply);
    if (result == get_rule::kDone)
        HARNESS_CHECK(harness::AnswersThisRequest(camera));

    // The provider names that a reply left behind each fit a name field.
    for (int i = 0; i < camera.GetDDNSProvidersCount(); ++i) {
        std::unique_ptr<char[]> name(new char[sizeof(_stDDNSName)]);
        int length = camera.GetDDNSProvider(i, name.get());
        HARNESS_CHECK(length >= 0 && length < static_cast<int>(sizeof(_stDDNSName)));
        HARNESS_CHECK(std::strlen(name.get()) == static_cast<size_t>(length));
    }
    return 0;
}
