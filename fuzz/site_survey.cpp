// The site survey's collection of several reply datagrams: whatever
// arrives, the stations handed out fit the caller's list, and the
// collection ends once the network is silent.
#include <memory>

#include "Harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fakenet::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The caller's list, 0 to 63 stations.
    unsigned capacity = harness::Selector(data, size, 64);
    std::vector<fakenet::Datagram> datagrams = fakenet::Parse(data, size);
    harness::Camera camera;
    std::unique_ptr<_LANDAPWirelessStation[]> list(new _LANDAPWirelessStation[capacity + 1]);
    int count = static_cast<int>(capacity);
    int result;
    {
        fakenet::Session net(datagrams);
        result = camera.GetWirelessSiteSurInfo(list.get(), count, harness::kSequence);
    }
    HARNESS_CHECK(result == list_read::kCopied || result == list_read::kNoReply ||
                  result == list_read::kTooSmall);
    if (result == list_read::kCopied)
        HARNESS_CHECK(count >= 0 && count <= static_cast<int>(capacity));
    if (result == list_read::kTooSmall)
        HARNESS_CHECK(count > static_cast<int>(capacity));
    return 0;
}
