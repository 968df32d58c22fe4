// Operations the design names that the exported functions do not go
// through: the manager's forwards by index and the finder's operations on
// an adapter named by its address. Each still does what its name says,
// with the port, credentials, sequence number and reply rule the command
// table gives.
#include <arpa/inet.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WireTest.h"
// After the test kit, whose ProcessResult the finder's would hide.
#include "LANCamFinder.h"

namespace {

class NamedForwards : public FinderTest {
protected:
    void SetUp() override
    {
        FinderTest::SetUp();
        json camera = Camera(kMac, "Door", kAddress);
        camera["password"] = "secret";
        camera["resultValue"] = kResultValue;
        camera["ddnsProviders"] = "dyn;free";
        // Whole replies, which end their receive at once: the longest
        // supported list and a survey datagram of twenty stations.
        std::vector<int> supported(120, 0x01);
        supported[0] = 0xA1;
        supported[1] = 0xA5;
        supported[2] = 0xA6;
        camera["supported"] = supported;
        for (int i = 0; i < 20; ++i)
            camera["stations"].push_back(
                {{"ssid", "net" + std::to_string(i)}, {"stationValue", i}, {"stationOptions", 0}});
        StartCameras({camera});
        finder = QVFCreateFinder();
        manager = &finder->Manager();
        ListCamera();
        ASSERT_EQ(manager->SetAuthentication(0, "admin", "secret"), 1);
    }

    // Lists the camera as its answer to a search would, without the
    // search's three seconds.
    void ListCamera()
    {
        _LANDAP_Device_Info info = {};
        std::memcpy(info.macAddress.addr, kMacBytes, 6);
        info.ipAddress.set(inet_addr(kAddress));
        std::vector<uint8_t> answer = ReplyHeader(manager->NextSequence(), LANDAP_CMD_DEVICE_INFO,
                                                  kMacBytes, 0, sizeof info);
        const uint8_t* body = reinterpret_cast<const uint8_t*>(&info);
        answer.insert(answer.end(), body, body + sizeof info);
        sockaddr_in sender = {};
        sender.sin_family = AF_INET;
        sender.sin_addr.s_addr = inet_addr(kAddress);
        uint32_t anyAddress = 0;
        manager->DoFoundCamera(answer.data(), answer.size(), &sender, &anyAddress);
        ASSERT_EQ(manager->GetCameraNum(), 1);
    }

    static constexpr const char* kAddress = "192.0.2.11";
    // The second word of the camera's every action reply.
    static constexpr int kResultValue = 7;
    CLANDAPMgr* manager = nullptr;
};

// One operation: what it sends (0: nothing), what it gives a listed camera,
// and what it gives an index with no camera. `record` false passes a null
// record where the operation takes one.
struct Operation {
    const char* name;
    uint16_t code;
    int result;
    int missing;
    bool takesRecord;
    std::function<int(CLANDAPMgr&, int index, bool record)> call;
};

TEST_F(NamedForwards, EachSendsItsCommandAsTheTableSays)
{
    const int none = CLANDAPMgr::kNotForwarded;
    // Records read back before they are written, so that the camera keeps
    // its settings.
    _LANDAPAdvNetworkSettings advanced = {};
    _LANDAPDatetime datetime = {};
    _LANDAPWirelessSettings wireless = {};
    _LANDAPWirelessCapability capability = {};
    _LANDAPSimpleWireless simple = {};
    _tLANDAP_Wireless_AssociatedStatus association = {};
    _LANDAPNetworkStatus status = {};
    _TILVOURL url = {};
    _TILVOEnable enable = {};
    _TILVOProcStatus state = {};
    _NetworkSetting network = {};
    _LANDAP_Basic_Set basic = {};
    unsigned short codes[8] = {};
    int count = 8;
    _LANDAPWirelessStation stations[20] = {};
    int stationCount = 20;
    int providers = -1;
    char provider[128] = {};
    unsigned int interfaceAddress = 0xFFFFFFFF;

    auto given = [](bool record, auto* pointer) { return record ? pointer : nullptr; };
    const Operation operations[] = {
        {"GetSupportedCommand", LANDAP_CMD_SUPPORTED, 0, none, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.GetSupportedCommand(i, codes, count); }},
        {"GetCameraAdvNetwork", LANDAP_CMD_GET_ADV_NETWORK, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetCameraAdvNetwork(i, given(r, &advanced)); }},
        {"SetCameraAdvNetwork", LANDAP_CMD_SET_ADV_NETWORK, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.SetCameraAdvNetwork(i, given(r, &advanced)); }},
        {"GetDDNSProvidersCount", 0, 0, none, true,  // the list came with the read above
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetDDNSProvidersCount(i, given(r, &providers)); }},
        {"GetDDNSProvider", 0, 0, none, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.GetDDNSProvider(i, 0, provider); }},
        {"GetCameraDatetime", LANDAP_CMD_GET_DATETIME, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetCameraDatetime(i, given(r, &datetime)); }},
        {"SetCameraDatetime", LANDAP_CMD_SET_DATETIME, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.SetCameraDatetime(i, given(r, &datetime)); }},
        {"GetCameraWireless", LANDAP_CMD_GET_WIRELESS, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetCameraWireless(i, given(r, &wireless)); }},
        {"GetCameraWirelessCap", LANDAP_CMD_GET_WIRELESS, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetCameraWirelessCap(i, given(r, &capability)); }},
        {"SetCameraWireless", LANDAP_CMD_SET_WIRELESS, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.SetCameraWireless(i, given(r, &wireless)); }},
        {"GetCameraSimpleWireless", LANDAP_CMD_GET_SIMPLE_WIRELESS, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetCameraSimpleWireless(i, given(r, &simple)); }},
        {"SetCameraSimpleWireless", LANDAP_CMD_SET_SIMPLE_WIRELESS, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.SetCameraSimpleWireless(i, given(r, &simple)); }},
        {"InitWirelessSiteSurvey", LANDAP_CMD_INIT_SITE_SURVEY, 0, none, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.InitWirelessSiteSurvey(i); }},
        {"GetWirelessSiteSurInfo", LANDAP_CMD_SITE_SURVEY, 0, none, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.GetWirelessSiteSurInfo(i, stations, stationCount); }},
        {"GetWirelessAssociatedStatus", LANDAP_CMD_ASSOCIATED_STATUS, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) {
             return m.GetWirelessAssociatedStatus(i, given(r, &association));
         }},
        {"QueryNetworkStatus", LANDAP_CMD_NETWORK_STATUS, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.QueryNetworkStatus(i, given(r, &status)); }},
        {"QueryTilvoURL", LANDAP_CMD_TILVO_URL, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.QueryTilvoURL(i, given(r, &url)); }},
        {"GetTilvoEnabled", LANDAP_CMD_TILVO_ENABLED, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetTilvoEnabled(i, given(r, &enable)); }},
        {"EnableTilvo", LANDAP_CMD_TILVO_ENABLE, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.EnableTilvo(i, given(r, &enable)); }},
        {"TilvoQueryProcState", LANDAP_CMD_TILVO_PROC_STATE, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.TilvoQueryProcState(i, given(r, &state)); }},
        // The registry's own: by index, down to the camera's virtual operations.
        {"VerifyAuthorization", LANDAP_CMD_VERIFY_AUTH, 0, -1, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.VerifyAuthorization(i); }},
        {"UpdateCameraNetwork", LANDAP_CMD_DEVICE_INFO, 1, 0, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.UpdateCameraNetwork(i); }},
        {"GetCameraNetwork", 0, 1, 0, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetCameraNetwork(i, given(r, &network)); }},
        {"GetCamObjIntf", 0, 1, 0, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.GetCamObjIntf(i, given(r, &interfaceAddress)); }},
        {"SetCameraNetwork", LANDAP_CMD_SET_BASIC, 0, -1, true,
         [&](CLANDAPMgr& m, int i, bool r) { return m.SetCameraNetwork(i, given(r, &network)); }},
        {"SetCameraSetting", LANDAP_CMD_SET_BASIC, 0, none, true,
         [&](CLANDAPMgr& m, int i, bool r) {
             // The camera's own settings, as the refresh above brought them.
             std::memcpy(&basic, &m.GetLANDAPObj(0)->DeviceInfo().cameraName, sizeof basic);
             return m.SetCameraSetting(i, given(r, &basic));
         }},
        {"ChangeAdminPassword", LANDAP_CMD_CHANGE_ADMIN, 0, -1, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.ChangeAdminPassword(i, "admin", "secret"); }},
        {"ResetCamera", LANDAP_CMD_RESET, 0, none, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.ResetCamera(i); }},
        {"CommitSettings", LANDAP_CMD_COMMIT, 0, none, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.CommitSettings(i); }},
        {"FactoryResetCamera", LANDAP_CMD_FACTORY_RESET, 0, none, false,
         [&](CLANDAPMgr& m, int i, bool) { return m.FactoryResetCamera(i); }},
    };

    // "admin" and "secret" in Base64, each in its 64-byte slot.
    std::string slots = "YWRtaW4=";
    slots.resize(64, '\0');
    slots += "c2VjcmV0";
    slots.resize(128, '\0');
    OutputCapture quiet;
    for (const Operation& op : operations) {
        const uint16_t seq = manager->NextSequence();
        const size_t before = DirectedRequests().size();
        manager->GetLANDAPObj(0)->ClearLastResult();
        EXPECT_EQ(op.call(*manager, 0, true), op.result) << op.name;
        std::vector<LoggedDatagram> sent = DirectedRequests();
        // Only a reply judged by the action rule leaves the camera's words.
        _CmdResult last = {};
        ASSERT_EQ(manager->GetLastCmdResult(0, &last), 1);
        const bool action = op.code != 0 && LANDAPCommandOf(op.code).reply == ReplyRule::Action;
        EXPECT_EQ(last.resultValue, action ? kResultValue : 0) << op.name;
        if (op.code == 0) {
            EXPECT_EQ(sent.size(), before) << op.name << " asks nothing";
            EXPECT_EQ(manager->NextSequence(), seq) << op.name;
        } else {
            ASSERT_GT(sent.size(), before) << op.name;
            const LoggedDatagram& request = sent.back();
            const LANDAPCommandInfo& command = LANDAPCommandOf(op.code);
            EXPECT_EQ(request.header().command(), op.code) << op.name;
            EXPECT_EQ(request.header().sequence(), seq) << op.name;
            EXPECT_EQ(manager->NextSequence(), uint16_t(seq + 1)) << op.name;
            EXPECT_EQ(request.localPort, command.port) << op.name;
            std::vector<uint8_t> body = request.header().body();
            if (command.carriesCredentials) {
                body.resize(std::min<size_t>(body.size(), 128));
                EXPECT_EQ(std::string(body.begin(), body.end()), slots) << op.name;
            } else {
                EXPECT_EQ(request.header().bodyLength(), 0) << op.name;
            }
        }

        // Without a camera, or without the record, nothing is asked and no
        // number taken.
        const size_t asked = DirectedRequests().size();
        const uint16_t next = manager->NextSequence();
        EXPECT_EQ(op.call(*manager, 1, true), op.missing) << op.name << " of no camera";
        if (op.takesRecord) {
            EXPECT_EQ(op.call(*manager, 0, false), op.missing) << op.name << " of no record";
        }
        EXPECT_EQ(DirectedRequests().size(), asked) << op.name;
        EXPECT_EQ(manager->NextSequence(), next) << op.name;
    }
    quiet.Finish();

    // What the reads brought back.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(codes[0], 0xA6);
    EXPECT_EQ(stationCount, 20);
    EXPECT_EQ(providers, 2);
    EXPECT_STREQ(provider, "dyn");
    EXPECT_EQ(network.ipAddress, inet_addr("192.0.2.11"));
    EXPECT_EQ(interfaceAddress, 0u) << "found from the any-address";
}

// The finder's operations on the adapter an address names, 0 the first
// fully addressed one, read by the adapter list alone: its hardware
// address, and the address the finder would suggest a camera on it, which
// the link is asked about.
class AdapterByAddress : public WireTest {};

TEST_F(AdapterByAddress, GivesItsHardwareAddressAndAFreeAddressTheLinkWasAskedAbout)
{
    // The kernel gives up on an address nobody answers for sooner.
    ASSERT_EQ(lan->exec("f", "sysctl -qw net.ipv4.neigh.eth0.retrans_time_ms=200").status, 0);
    ASSERT_EQ(lan->exec("c1", "ip addr add 192.0.2.2/24 dev eth0").status, 0);
    std::unique_ptr<CLANCamFinder, void (*)(QVFFinderHandle)> finder(QVFCreateFinder(),
                                                                     &QVFDestroyFinder);
    CAdapterEnumerator& adapters = finder->Manager().Adapters();
    adapters.Refresh();
    unsigned int any = 0, own = inet_addr(VirtualLan::finderAddress().c_str());
    unsigned int foreign = inet_addr("203.0.113.9");
    const ADAPTER_INFO* eth0 = adapters.Adapter(adapters.FindAdapterIP(&own));
    ASSERT_NE(eth0, nullptr);

    MAC_ADDR mac = {};
    EXPECT_EQ(finder->GetIntfMAC(&any, &mac), 1);
    EXPECT_EQ(std::memcmp(mac.addr, eth0->hwAddr.addr, 6), 0);
    EXPECT_EQ(finder->GetIntfMAC(&own, &mac), 1);
    EXPECT_EQ(finder->GetIntfMAC(&foreign, &mac), 0);
    EXPECT_EQ(finder->GetIntfMAC(&any, nullptr), 0);

    OutputCapture quiet;
    char text[16] = {};
    short size = sizeof text;
    EXPECT_EQ(finder->GetFreeIP(&any, text, &size), 1);
    EXPECT_STREQ(text, "192.0.2.3") << "camera host c1 holds .2";
    EXPECT_EQ(size, 10);
    size = 16;
    EXPECT_EQ(finder->GetFreeIP(&foreign, text, &size), 0);
    EXPECT_EQ(size, 16) << "no adapter: the size as it was";
    EXPECT_EQ(finder->GetFreeIP(&any, nullptr, &size), 0);
}

}  // namespace
