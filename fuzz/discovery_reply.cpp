// Discovery replies: a search over any datagrams lists each camera once,
// from its first well-formed reply, and reads until the network is silent.
#include "Harness.h"

namespace {

class Manager : public CLANDAPMgr {
public:
    explicit Manager(uint16_t seq) { nextSequence = seq; }
};

bool WellFormed(const fakenet::Datagram& d)
{
    const std::vector<uint8_t>& b = d.bytes;
    if (d.fromLocal || b.size() != LANDAP_HEADER_SIZE + LANDAP_DEVICE_INFO_SIZE)
        return false;
    auto le16 = [&](size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
    return le16(0) == LANDAP_REPLY_MAGIC && le16(2) == harness::kSequence &&
           le16(4) == 0xA1 && le16(16) == 0 && le16(18) == 1 &&
           le16(20) == LANDAP_DEVICE_INFO_SIZE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fakenet::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<fakenet::Datagram> datagrams = fakenet::Parse(data, size);
    Manager manager(harness::kSequence);
    int found = 0;
    size_t left = 0;
    {
        fakenet::Session net(datagrams);
        char any[] = "0.0.0.0";
        found = manager.SearchCamByIntf(any, sizeof any, 3000);
        left = net.DatagramsLeft();
    }
    // However it ends, a search waits out more than the first silence, so
    // the first datagram is always read: if not, the harness is not
    // reaching the library's reads at all.
    HARNESS_CHECK(datagrams.empty() || left < datagrams.size());
    // Datagrams from the finder's own address and those that are no reply
    // do not restart the idle limit, so silences between them may end the
    // search early; the rule applies to what it read.
    datagrams.resize(datagrams.size() - left);

    // The registry against the rule: first well-formed reply per address.
    std::vector<const fakenet::Datagram*> expected;
    for (const fakenet::Datagram& d : datagrams) {
        if (!WellFormed(d))
            continue;
        bool seen = false;
        for (const fakenet::Datagram* e : expected)
            seen |= std::memcmp(e->bytes.data() + 6, d.bytes.data() + 6, 6) == 0;
        if (!seen)
            expected.push_back(&d);
    }
    HARNESS_CHECK(manager.GetCameraNum() == static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        CLANDAPObj* camera = manager.GetLANDAPObj(static_cast<int>(i));
        HARNESS_CHECK(camera != nullptr);
        MAC_ADDR mac;
        HARNESS_CHECK(camera->GetCamMAC(&mac) == 1);
        HARNESS_CHECK(std::memcmp(mac.addr, expected[i]->bytes.data() + 6, 6) == 0);
        HARNESS_CHECK(std::memcmp(&camera->DeviceInfo(),
                                  expected[i]->bytes.data() + LANDAP_HEADER_SIZE,
                                  LANDAP_DEVICE_INFO_SIZE) == 0);
    }
    HARNESS_CHECK(expected.empty() || found == 1);
    return 0;
}
