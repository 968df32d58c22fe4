/*
 * Builds request headers with BuildRequestHeader and compares them byte for byte with the 22 bytes
 * expected on the wire. HeaderBytes copies the header's memory as it lies, so a change in field
 * order, padding or byte order fails here.
 */
#include "LANDAPPacket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the struct through a byte pointer, so nothing is converted on the way.
std::vector<uint8_t> HeaderBytes(const LANDAPHeader& header)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&header);
    return std::vector<uint8_t>(p, p + sizeof header);
}

TEST(LANDAPPacket, DiscoveryRequestIsTheDocumentedTwentyTwoBytes)
{
    LANDAPHeader request;
    // g_NULLMac shows up as six 0xFF bytes, not as zeros.
    BuildRequestHeader(&request, 0x1234, LANDAP_CMD_DEVICE_INFO, g_NULLMac, 0, 0, 0);
    std::vector<uint8_t> expected = {0xFD, 0xFD, 0x34, 0x12, 0xA1, 0x00, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(HeaderBytes(request), expected);
}

TEST(LANDAPPacket, SixteenBitCodesAreLittleEndianAndAddressesInNetworkOrder)
{
    LANDAPHeader request;
    MAC_ADDR camera = {{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}};
    // inet_addr already returns network order, so the address goes out as C0 A8 01 14, while the
    // size 128 becomes 80 00.
    BuildRequestHeader(&request, 0xFFFF, LANDAP_CMD_TILVO_URL, camera, inet_addr("192.168.1.20"),
                       LANDAP_REQUEST_MARK, 128);
    std::vector<uint8_t> expected = {0xFD, 0xFD, 0xFF, 0xFF, 0x05, 0x01, 0x00, 0x11,
                                     0x22, 0xAA, 0xBB, 0xCC, 0xC0, 0xA8, 0x01, 0x14,
                                     0x77, 0x77, 0x01, 0x00, 0x80, 0x00};
    EXPECT_EQ(HeaderBytes(request), expected);

    BuildRequestHeader(&request, 0, LANDAP_CMD_TILVO_PROC_STATE, camera, 0, 0, 0);
    // Bytes 4 and 5 hold the command, low byte first: 02 01 is 0x0102.
    EXPECT_EQ(HeaderBytes(request)[4], 0x02);
    EXPECT_EQ(HeaderBytes(request)[5], 0x01);
}

}  // namespace
