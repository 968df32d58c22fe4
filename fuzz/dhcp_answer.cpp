// The DHCP probe's answer path: the probe takes only the sender of the
// first datagram that arrives, whatever the datagrams hold, and writes its
// address text within the caller's size.
#include <arpa/inet.h>

#include <memory>

#include "Harness.h"
#include "LANCamFinder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fakenet::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The caller's text capacity, -2 to 29.
    short capacity = static_cast<short>(static_cast<int>(harness::Selector(data, size, 32)) - 2);
    std::vector<fakenet::Datagram> datagrams = fakenet::Parse(data, size);
    CLANCamFinder finder;
    std::unique_ptr<char[]> text(new char[capacity > 0 ? capacity : 1]);
    short textSize = capacity;
    int unused = 0;
    int result;
    {
        fakenet::Session net(datagrams);
        finder.Manager().Adapters().Refresh();
        unsigned int intf = fakenet::kHostAddress;
        result = finder.GetIntfDHCP(&intf, &unused, text.get(), &textSize);
        // The probe stops at a full answer or after its idle limit.
        datagrams.resize(datagrams.size() - net.DatagramsLeft());
    }

    // The first datagram from another host names the server, even an empty
    // one, as long as some datagram brings a byte.
    const fakenet::Datagram* first = nullptr;
    bool anyByte = false;
    for (const fakenet::Datagram& d : datagrams) {
        if (d.fromLocal)
            continue;
        if (!first)
            first = &d;
        anyByte |= !d.bytes.empty();
    }
    if (!anyByte) {
        HARNESS_CHECK(result == 0 && textSize == 0);
        return 0;
    }
    in_addr sender;
    sender.s_addr = first->sender;
    char expected[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &sender, expected, sizeof expected);
    short needed = static_cast<short>(std::strlen(expected) + 1);
    HARNESS_CHECK(textSize == needed);
    if (result == 1)
        HARNESS_CHECK(std::strcmp(text.get(), expected) == 0);
    else
        HARNESS_CHECK(capacity < needed);
    return 0;
}
