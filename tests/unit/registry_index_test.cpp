// Look-ups by hardware address in the camera registry: the index kept
// beside the list must give what a walk from the last camera to the first
// gives, through listing, repeated replies and a reset.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LANDAPMgr.h"
#include "LANDAPPacket.h"

namespace {

MAC_ADDR Mac(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f)
{
    return MAC_ADDR{{a, b, c, d, e, f}};
}

// Addresses apart in the last byte, in the first byte only, and the two ends.
const MAC_ADDR kAddresses[] = {
    Mac(0x00, 0x11, 0x22, 0x33, 0x44, 0x01), Mac(0x00, 0x11, 0x22, 0x33, 0x44, 0x02),
    Mac(0x80, 0x11, 0x22, 0x33, 0x44, 0x01), Mac(0x00, 0x00, 0x00, 0x00, 0x00, 0x00),
    Mac(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF),
};

// A good discovery reply of the camera at `mac` to request `sequence`.
std::vector<unsigned char> Reply(const MAC_ADDR& mac, uint16_t sequence)
{
    std::vector<unsigned char> datagram(LANDAP_DEVICE_INFO_REPLY_SIZE);
    LANDAPHeader* header = reinterpret_cast<LANDAPHeader*>(datagram.data());
    BuildRequestHeader(header, sequence, LANDAP_CMD_DEVICE_INFO, mac, 0, 0, LANDAP_DEVICE_INFO_SIZE);
    header->magic.set(LANDAP_REPLY_MAGIC);
    _LANDAP_Device_Info info = {};
    info.macAddress = mac;
    std::memcpy(datagram.data() + LANDAP_HEADER_SIZE, &info, sizeof info);
    return datagram;
}

// A manager fed replies as its search's receive would hand them over.
class Registry : public ::testing::Test {
protected:
    void Answer(const MAC_ADDR& mac)
    {
        std::vector<unsigned char> datagram = Reply(mac, manager.NextSequence());
        sockaddr_in sender = {};
        sender.sin_family = AF_INET;
        sender.sin_addr.s_addr = inet_addr("192.0.2.11");
        uint32_t local = 0;
        manager.DoFoundCamera(datagram.data(), datagram.size(), &sender, &local);
    }
    int IndexOf(MAC_ADDR mac) { return manager.FindCamIdxByMAC(&mac); }

    CLANDAPMgr manager;
};

TEST_F(Registry, EachAddressIsFoundAtItsAnswerPositionAndRepeatsAddNothing)
{
    for (const MAC_ADDR& mac : kAddresses)
        Answer(mac);
    Answer(kAddresses[1]);  // the camera answered before; its first answer stands
    ASSERT_EQ(manager.GetCameraNum(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(IndexOf(kAddresses[i]), i);
        EXPECT_EQ(manager.FindCamByMAC(const_cast<MAC_ADDR*>(&kAddresses[i])), manager.GetCameraObj(i));
    }
    EXPECT_EQ(IndexOf(Mac(0x00, 0x11, 0x22, 0x33, 0x44, 0x03)), -1);
    EXPECT_EQ(IndexOf(Mac(0x01, 0x11, 0x22, 0x33, 0x44, 0x01)), -1);
    EXPECT_EQ(manager.FindCamIdxByMAC(nullptr), -1);
}

TEST_F(Registry, ResetForgetsEveryAddressAndANewSearchListsAfresh)
{
    for (const MAC_ADDR& mac : kAddresses)
        Answer(mac);
    manager.Reset();
    for (const MAC_ADDR& mac : kAddresses)
        EXPECT_EQ(IndexOf(mac), -1);

    // The next search hears them the other way round.
    for (int i = 4; i >= 0; --i)
        Answer(kAddresses[i]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IndexOf(kAddresses[i]), 4 - i);
}

TEST_F(Registry, TenThousandCamerasAreEachFoundAtTheirPosition)
{
    // Enough to make the index grow several times over.
    const int count = 10000;
    for (int n = 0; n < count; ++n)
        Answer(Mac(0x02, 0x00, 0x00, 0x00, uint8_t(n >> 8), uint8_t(n)));
    ASSERT_EQ(manager.GetCameraNum(), count);
    for (int n = 0; n < count; ++n)
        ASSERT_EQ(IndexOf(Mac(0x02, 0x00, 0x00, 0x00, uint8_t(n >> 8), uint8_t(n))), n) << n;
    EXPECT_EQ(IndexOf(Mac(0x02, 0x00, 0x00, 0x01, 0x00, 0x00)), -1);
}

// Lists cameras directly, as the discovery does once it has judged a reply.
class OpenRegistry : public CLANCamMgr {
public:
    using CLANCamMgr::ListCamera;
};

TEST(RegistryListing, AnAddressListedTwiceIsFoundAtItsLaterEntry)
{
    OpenRegistry registry;
    MAC_ADDR mac = kAddresses[0];
    MAC_ADDR other = kAddresses[2];
    unsigned int intf = 0;
    CLANCamObject* cameras[3];
    const MAC_ADDR* addresses[3] = {&mac, &other, &mac};
    for (int i = 0; i < 3; ++i) {
        cameras[i] = new CLANCamObject();
        MAC_ADDR address = *addresses[i];
        cameras[i]->AssignInitData(nullptr, 0, &address, &intf);
        registry.ListCamera(cameras[i], address);
    }
    EXPECT_EQ(registry.FindCamIdxByMAC(&mac), 2);
    EXPECT_EQ(registry.FindCamByMAC(&mac), cameras[2]);
    EXPECT_EQ(registry.FindCamIdxByMAC(&other), 1);
}

}  // namespace
