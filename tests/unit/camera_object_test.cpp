// What a camera object holds once its discovery reply is stored.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "LANDAPObj.h"

namespace {

// Stores a discovery reply in a camera object with AssignInitData and reads it back through the
// object's getters. Until a body of the right length is stored, the object answers with refusals.
// Afterwards it holds the reply as received and, apart from it, network settings that can be
// changed without touching the reported address.
_LANDAP_Device_Info SampleInfo(uint8_t dhcpByte)
{
    _LANDAP_Device_Info info = {};
    std::strcpy(info.modelName, "ABC");
    info.ipAddress.set(inet_addr("192.0.2.20"));
    info.subnetMask.set(inet_addr("255.255.255.0"));
    info.gateway.set(inet_addr("192.0.2.1"));
    info.dns1.set(inet_addr("192.0.2.53"));
    info.dns2.set(inet_addr("192.0.2.54"));
    info.dhcpEnabled = dhcpByte;
    return info;
}

const MAC_ADDR kMac = {{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}};

TEST(CameraObject, UnfilledObjectMatchesNothingAndRefusesSettings)
{
    CLANDAPObj camera;
    // An all-zero address is the telling one: an unfilled object that merely compared bytes might
    // match it.
    MAC_ADDR zero = {};
    _NetworkSetting setting = {};
    EXPECT_EQ(camera.IsMACMatch(&zero), 0);
    EXPECT_EQ(camera.GetNetworkSetting(&setting), 0);
    // The qualified name calls the base class's version directly, whatever CLANDAPObj declares
    // itself. It returns 0 for success and -1 here, whereas GetNetworkSetting and AssignInitData
    // return 1 for success and 0 for refusal.
    EXPECT_EQ(camera.CLANCamObject::SetNetworkSetting(&setting, 1), -1);
    MAC_ADDR out = {};
    EXPECT_EQ(camera.GetCamMAC(&out), 0);
}

TEST(CameraObject, OnlyA312ByteBodyIsStored)
{
    _LANDAP_Device_Info info = SampleInfo(1);
    MAC_ADDR mac = kMac;
    unsigned int intf = inet_addr("192.0.2.1");
    CLANDAPObj shortBody;
    // The buffer is the full block; only the stated length of 300 makes it refused.
    EXPECT_EQ(shortBody.AssignInitData(reinterpret_cast<unsigned char*>(&info), 300, &mac, &intf), 0);

    CLANDAPObj camera;
    ASSERT_EQ(camera.AssignInitData(reinterpret_cast<unsigned char*>(&info), 312, &mac, &intf), 1);
    EXPECT_EQ(camera.IsMACMatch(&mac), 1);
    EXPECT_EQ(camera.IntfAddress(), intf);
    EXPECT_EQ(camera.CameraIP(), inet_addr("192.0.2.20"));
    EXPECT_EQ(std::memcmp(&camera.DeviceInfo(), &info, sizeof info), 0);
}

TEST(CameraObject, NetworkSettingFollowsTheReplyWithDhcpAsZeroOrOne)
{
    // 0x80 has its lowest bit clear, so it yields 1 only if any nonzero byte counts as on.
    for (uint8_t dhcpByte : {0, 1, 0x80}) {
        _LANDAP_Device_Info info = SampleInfo(dhcpByte);
        MAC_ADDR mac = kMac;
        unsigned int intf = 0;
        CLANDAPObj camera;
        camera.AssignInitData(reinterpret_cast<unsigned char*>(&info), 312, &mac, &intf);
        _NetworkSetting setting = {};
        ASSERT_EQ(camera.GetNetworkSetting(&setting), 1);
        EXPECT_EQ(setting.dhcpEnabled, dhcpByte ? 1 : 0);
        EXPECT_EQ(setting.ipAddress, inet_addr("192.0.2.20"));
        EXPECT_EQ(setting.subnetMask, inet_addr("255.255.255.0"));
        EXPECT_EQ(setting.gateway, inet_addr("192.0.2.1"));
        EXPECT_EQ(setting.dns1, inet_addr("192.0.2.53"));
        EXPECT_EQ(setting.dns2, inet_addr("192.0.2.54"));
    }
}

TEST(CameraObject, SettingsChangeAtOnceWhileRequestsKeepTheReportedAddress)
{
    _LANDAP_Device_Info info = SampleInfo(0);
    MAC_ADDR mac = kMac;
    unsigned int intf = 0;
    CLANDAPObj camera;
    camera.AssignInitData(reinterpret_cast<unsigned char*>(&info), 312, &mac, &intf);

    // Only the address is given; DHCP and the other fields are 0.
    _NetworkSetting changed = {0, inet_addr("192.0.2.99"), 0, 0, 0, 0};
    EXPECT_EQ(camera.CLANCamObject::SetNetworkSetting(&changed, 1), 0);
    _NetworkSetting now = {};
    camera.GetNetworkSetting(&now);
    EXPECT_EQ(now.ipAddress, inet_addr("192.0.2.99"));
    // CameraIP still comes from the stored reply, so it stays at .20 while the settings already
    // say .99.
    EXPECT_EQ(camera.CameraIP(), inet_addr("192.0.2.20"));
}

}  // namespace
