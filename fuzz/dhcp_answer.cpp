// The DHCP probe's answer path: only a BOOTREPLY to this probe (its xid,
// the magic cookie and the adapter's hardware address) names the server,
// the sender of the first such answer, whose address text is written
// within the caller's size; whatever else arrives is no answer.
#include <arpa/inet.h>

#include <memory>

#include "DHCPDiscover.h"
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

    const MAC_ADDR adapterMAC = {{0x02, 0x00, 0x00, 0x00, 0x00, 0xAA}};
    const fakenet::Datagram* answer = nullptr;
    for (const fakenet::Datagram& d : datagrams) {
        // The probe's socket passes over what comes from its own address.
        if (!d.fromLocal && IsAnswerToDiscover(d.bytes.data(), d.bytes.size(), adapterMAC)) {
            answer = &d;
            break;
        }
    }
    if (!answer) {
        HARNESS_CHECK(result == 0 && textSize == 0);
        return 0;
    }
    in_addr sender;
    sender.s_addr = answer->sender;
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
