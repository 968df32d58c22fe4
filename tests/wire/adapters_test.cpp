// The adapter list read from the interfaces of the finder's namespace.
#include <arpa/inet.h>

#include <cstring>

#include "AdapterEnumerator.h"
#include "WireTest.h"

namespace {

struct Adapter {
    std::string name, ip, mask, broadcast;
    MAC_ADDR mac;
};

std::vector<Adapter> List(CAdapterEnumerator& adapters)
{
    std::vector<Adapter> list;
    for (int i = 0; i < adapters.GetAdapterNum(); ++i) {
        char ip[64], mask[64], broadcast[64];
        Adapter a;
        adapters.GetAdapterLocalIP(i, ip, sizeof ip);
        adapters.GetAdapterMask(i, mask, sizeof mask);
        adapters.GetAdapterBroadcastAddr(i, broadcast, sizeof broadcast);
        adapters.GetAdapterMAC(i, &a.mac);
        a.ip = ip;
        a.mask = mask;
        a.broadcast = broadcast;
        list.push_back(a);
    }
    return list;
}

class Adapters : public WireTest {
protected:
    void SetUp() override
    {
        WireTest::SetUp();
        // The finder host gets a second interface with two IPv4 addresses and
        // a third without any.
        ProcessResult r = lan->exec(
            "f",
            "ip link add twin type bridge && ip link set twin address 02:aa:bb:cc:dd:01 && "
            "ip addr add 198.51.100.7/24 dev twin && ip addr add 198.51.100.8/16 dev twin && "
            "ip link add bare type bridge && ip link set bare address 02:aa:bb:cc:dd:02 && "
            "ip link set twin up && ip link set bare up");
        ASSERT_EQ(r.status, 0) << r.out;
        adapters.Refresh();
        list = List(adapters);
    }

    int IndexOf(const std::string& ip)
    {
        unsigned int address = inet_addr(ip.c_str());
        return adapters.FindAdapterIP(&address);
    }

    CAdapterEnumerator adapters;
    std::vector<Adapter> list;
};

const MAC_ADDR kTwin = {{0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0x01}};
const MAC_ADDR kBare = {{0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0x02}};
const MAC_ADDR kZero = {};

TEST_F(Adapters, OneRecordPerInterfaceWithItsTextsAndHardwareAddress)
{
    // lo, eth0 (the LAN link), twin and bare; their order is the system's.
    ASSERT_EQ(list.size(), 4u);
    MAC_ADDR twin = kTwin, bare = kBare, zero = kZero;

    int lo = adapters.FindAdapterMAC(&zero);
    ASSERT_GE(lo, 0);
    EXPECT_EQ(list[lo].ip, "");  // loopback: a link-level record only
    EXPECT_EQ(list[lo].mask, "");

    int link = IndexOf(VirtualLan::finderAddress());
    ASSERT_GE(link, 0);
    EXPECT_EQ(list[link].mask, "255.255.255.0");
    EXPECT_EQ(list[link].broadcast, "192.0.2.255");
    EXPECT_NE(std::memcmp(&list[link].mac, &kZero, 6), 0);

    // The first address of an interface, the one it sends from, fills its
    // record; every one is held beside it.
    int second = adapters.FindAdapterMAC(&twin);
    ASSERT_GE(second, 0);
    EXPECT_EQ(list[second].ip, "198.51.100.7");
    EXPECT_EQ(list[second].mask, "255.255.255.0");
    ASSERT_EQ(adapters.Adapter(second)->addresses.size(), 2u);
    EXPECT_EQ(adapters.Adapter(second)->addresses[1].address, inet_addr("198.51.100.8"));
    EXPECT_EQ(adapters.Adapter(second)->addresses[1].mask, inet_addr("255.255.0.0"));

    int none = adapters.FindAdapterMAC(&bare);
    ASSERT_GE(none, 0);
    EXPECT_EQ(list[none].ip, "");
    EXPECT_EQ(list[none].mask, "");
    EXPECT_EQ(list[none].broadcast, "");
}

TEST_F(Adapters, LookupByAddress)
{
    MAC_ADDR twin = kTwin;
    int link = IndexOf(VirtualLan::finderAddress());
    EXPECT_EQ(IndexOf("0.0.0.0"), link);  // the only fully addressed adapter, not lo
    // Each of its addresses names an adapter.
    EXPECT_EQ(IndexOf("198.51.100.7"), adapters.FindAdapterMAC(&twin));
    EXPECT_EQ(IndexOf("198.51.100.8"), adapters.FindAdapterMAC(&twin));
    EXPECT_EQ(IndexOf("127.0.0.1"), -1);     // loopback addresses are never recorded
    EXPECT_EQ(adapters.FindAdapterIP(nullptr), -1);
    EXPECT_EQ(adapters.FindAdapterMAC(nullptr), -1);
}

// The next after the adapter's first address that is none of its others.
TEST_F(Adapters, FreeAddressIsTheNextAfterTheAdaptersOwnWithTheSizeRules)
{
    MAC_ADDR twin = kTwin, zero = kZero;
    char text[16] = "untouched";
    short size = 16;
    EXPECT_EQ(adapters.GetFreeIP(IndexOf(VirtualLan::finderAddress()), text, &size), 1);
    EXPECT_STREQ(text, "192.0.2.2");
    EXPECT_EQ(size, 10);

    size = 5;
    std::strcpy(text, "untouched");
    EXPECT_EQ(adapters.GetFreeIP(adapters.FindAdapterMAC(&twin), text, &size), 0);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(size, 13);  // "198.51.100.9" (.8 is its own) and its terminator

    size = 16;
    EXPECT_EQ(adapters.GetFreeIP(adapters.FindAdapterMAC(&zero), text, &size), 0);  // lo
    EXPECT_EQ(size, 0);
    size = 16;
    EXPECT_EQ(adapters.GetFreeIP(4, text, &size), 0);
    EXPECT_EQ(size, 0);
}

TEST_F(Adapters, GettersRefuseBadIndexesAndNullBuffers)
{
    char text[8] = "keep";
    EXPECT_EQ(adapters.GetAdapterLocalIP(-1, text, sizeof text), 0);
    EXPECT_EQ(adapters.GetAdapterLocalIP(4, text, sizeof text), 0);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(adapters.GetAdapterMask(1, nullptr, 8), 0);
    // A short buffer gets as much of the text as fits.
    EXPECT_EQ(adapters.GetAdapterLocalIP(IndexOf(VirtualLan::finderAddress()), text, 4), 1);
    EXPECT_EQ(std::string(text, 4), "192.");
    EXPECT_EQ(adapters.GetAdapterMAC(9, nullptr), 0);
}

}  // namespace
