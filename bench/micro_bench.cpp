// The library's per-datagram paths, without a network: building requests,
// judging and storing discovery replies, look-ups by hardware address,
// Base64, the site survey assembly and the conversion to the exported record.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "LANCamFinder.h"
#include "LANDAPMgr.h"
#include "LANDAPObj.h"
#include "LANDAPPacket.h"
#include "QVFLANFinderLib.h"
#include "base64.h"

namespace {

MAC_ADDR CameraMac(long n)
{
    return MAC_ADDR{{0x02, 0x00, static_cast<unsigned char>(n >> 24),
                     static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
                     static_cast<unsigned char>(n)}};
}

_LANDAP_Device_Info SampleDeviceInfo(const MAC_ADDR& mac)
{
    _LANDAP_Device_Info info{};
    std::strcpy(info.modelName, "QV-100");
    std::strcpy(info.cameraName, "Camera 1");
    std::strcpy(info.clockText, "20240102030405");
    info.macAddress = mac;
    info.ipAddress.set(htonl(0xC633640B));  // 198.51.100.11
    info.webPort.set(80);
    return info;
}

// A good 334-byte discovery reply from camera `n` to request `sequence`.
std::vector<unsigned char> DiscoveryReply(long n, uint16_t sequence)
{
    std::vector<unsigned char> datagram(LANDAP_DEVICE_INFO_REPLY_SIZE);
    LANDAPHeader* header = reinterpret_cast<LANDAPHeader*>(datagram.data());
    BuildRequestHeader(header, sequence, LANDAP_CMD_DEVICE_INFO, CameraMac(n), 0, 0,
                       LANDAP_DEVICE_INFO_SIZE);
    header->magic.set(LANDAP_REPLY_MAGIC);
    _LANDAP_Device_Info info = SampleDeviceInfo(CameraMac(n));
    std::memcpy(datagram.data() + LANDAP_HEADER_SIZE, &info, sizeof info);
    return datagram;
}

sockaddr_in CameraHost()
{
    sockaddr_in sender{};
    sender.sin_family = AF_INET;
    sender.sin_addr.s_addr = htonl(0xC000020B);  // 192.0.2.11
    return sender;
}

// The replies of `count` cameras, ready for the manager's reply handler.
struct ReplyBurst {
    ReplyBurst(long count, uint16_t sequence)
    {
        for (long n = 0; n < count; ++n)
            datagrams.push_back(DiscoveryReply(n, sequence));
    }
    void DeliverTo(CLANDAPMgr& manager)
    {
        for (auto& datagram : datagrams)
            manager.DoFoundCamera(datagram.data(), datagram.size(), &sender, &localAddress);
    }
    std::vector<std::vector<unsigned char>> datagrams;
    sockaddr_in sender = CameraHost();
    uint32_t localAddress = 0;
};

void BM_BuildDiscoveryRequest(benchmark::State& state)
{
    LANDAPHeader request;
    uint16_t sequence = 0;
    for (auto _ : state) {
        BuildRequestHeader(&request, sequence++, LANDAP_CMD_DEVICE_INFO, g_NULLMac, 0, 0, 0);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_BuildDiscoveryRequest);

// A directed request with credentials: header and authentication field.
void BM_BuildDirectedRequest(benchmark::State& state)
{
    CLANDAPObj camera;
    camera.SetAuthentication("admin", "s3cret-pass");
    static _LANDAPPacket packet;
    MAC_ADDR mac = CameraMac(1);
    uint16_t sequence = 0;
    for (auto _ : state) {
        BuildRequestHeader(&packet.header, sequence++, LANDAP_CMD_VERIFY_AUTH, mac, htonl(0xC633640B),
                           LANDAP_REQUEST_MARK, 0);
        unsigned short bodyLength = 0;
        camera.MakeAuthField(packet.body, &bodyLength);
        packet.header.bodyLength.set(bodyLength);
        benchmark::DoNotOptimize(packet.body[0]);
    }
}
BENCHMARK(BM_BuildDirectedRequest);

// A good reply from a camera already listed, judged against a registry of
// state.range(0) cameras: every check runs and nothing is added. The
// camera is the first one listed, which a walk from the end reaches last.
void BM_JudgeRepeatedReply(benchmark::State& state)
{
    CLANDAPMgr manager;
    ReplyBurst listed(state.range(0), manager.NextSequence());
    listed.DeliverTo(manager);
    std::vector<unsigned char> repeat = listed.datagrams.front();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.DoFoundCamera(repeat.data(), repeat.size(), &listed.sender,
                                                       &listed.localAddress));
}
BENCHMARK(BM_JudgeRepeatedReply)->Arg(1)->Arg(100)->Arg(1000)->Arg(4000)->Arg(10000);

// QVFFindCameraIdxByMAC on a handle whose registry lists state.range(0)
// cameras, for the first one listed: the last a walk from the end reaches.
void BM_FindCameraIdxByMAC(benchmark::State& state)
{
    QVFFinderHandle finder = QVFCreateFinder();
    ReplyBurst listed(state.range(0), finder->Manager().NextSequence());
    listed.DeliverTo(finder->Manager());
    MAC_ADDR first = CameraMac(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(QVFFindCameraIdxByMAC(finder, &first));
    QVFDestroyFinder(finder);
}
BENCHMARK(BM_FindCameraIdxByMAC)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000);

// Every camera of such a registry looked up once, as a program does that
// goes from hardware addresses to indices: linear in the count.
void BM_FindEveryCamera(benchmark::State& state)
{
    QVFFinderHandle finder = QVFCreateFinder();
    ReplyBurst listed(state.range(0), finder->Manager().NextSequence());
    listed.DeliverTo(finder->Manager());
    for (auto _ : state) {
        for (long n = 0; n < state.range(0); ++n) {
            MAC_ADDR mac = CameraMac(n);
            benchmark::DoNotOptimize(QVFFindCameraIdxByMAC(finder, &mac));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    QVFDestroyFinder(finder);
}
BENCHMARK(BM_FindEveryCamera)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole burst of state.range(0) new cameras into an empty registry:
// checks, duplicate check, new camera object, device information stored.
void BM_RegistryFill(benchmark::State& state)
{
    CLANDAPMgr manager;
    ReplyBurst burst(state.range(0), manager.NextSequence());
    for (auto _ : state) {
        burst.DeliverTo(manager);
        state.PauseTiming();
        manager.Reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegistryFill)->Arg(100)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StoreDeviceInfo(benchmark::State& state)
{
    CLANDAPObj camera;
    _LANDAP_Device_Info info = SampleDeviceInfo(CameraMac(1));
    for (auto _ : state) {
        camera.StoreCamInfo(&info);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StoreDeviceInfo);

// A new camera object taking its first device information, as the
// discovery makes one per camera.
void BM_NewCameraObject(benchmark::State& state)
{
    _LANDAP_Device_Info info = SampleDeviceInfo(CameraMac(1));
    MAC_ADDR mac = CameraMac(1);
    unsigned int intf = 0;
    for (auto _ : state) {
        CLANDAPObj* camera = new CLANDAPObj();
        camera->AssignInitData(reinterpret_cast<unsigned char*>(&info), sizeof info, &mac, &intf);
        benchmark::DoNotOptimize(camera);
        delete camera;
    }
}
BENCHMARK(BM_NewCameraObject);

void BM_Base64Encode(benchmark::State& state)
{
    unsigned char text[] = "s3cret-pass-of-a-camera";
    unsigned char out[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64_Encode(text, sizeof text - 1, out));
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state)
{
    unsigned char text[] = "czNjcmV0LXBhc3Mtb2YtYS1jYW1lcmE=";
    unsigned char out[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64_Decode(text, sizeof text - 1, out));
}
BENCHMARK(BM_Base64Decode);

// Reaches the survey's per-datagram step, which the camera object keeps to
// itself.
class SurveyAssembler : public CLANDAPObj {
public:
    explicit SurveyAssembler(const MAC_ADDR& mac)
    {
        unsigned int intf = 0;
        _LANDAP_Device_Info info = SampleDeviceInfo(mac);
        MAC_ADDR own = mac;
        AssignInitData(reinterpret_cast<unsigned char*>(&info), sizeof info, &own, &intf);
    }
    using CLANDAPObj::TakeSurveyDatagram;
};

// One full survey datagram: 20 stations and the "more follows" marker.
std::vector<unsigned char> SurveyDatagram(const MAC_ADDR& mac, uint16_t sequence)
{
    const unsigned stations = LANDAP_SURVEY_MAX_STATIONS;
    const unsigned bodyLength = stations * sizeof(_LANDAPWirelessStation) + LANDAP_SURVEY_TRAILER_SIZE;
    std::vector<unsigned char> datagram(LANDAP_HEADER_SIZE + bodyLength);
    LANDAPHeader* header = reinterpret_cast<LANDAPHeader*>(datagram.data());
    BuildRequestHeader(header, sequence, LANDAP_CMD_SITE_SURVEY, mac, 0, 0,
                       static_cast<uint16_t>(bodyLength));
    header->magic.set(LANDAP_REPLY_MAGIC);
    unsigned char* body = datagram.data() + LANDAP_HEADER_SIZE;
    for (unsigned i = 0; i < stations; ++i)
        std::snprintf(reinterpret_cast<char*>(body + i * sizeof(_LANDAPWirelessStation)), 33,
                      "Station %u", i);
    le::store16(body + bodyLength - 4, static_cast<uint16_t>(stations));
    le::store16(body + bodyLength - 2, LANDAP_SURVEY_MORE_FOLLOWS);
    return datagram;
}

void BM_SurveyAssembly(benchmark::State& state)
{
    MAC_ADDR mac = CameraMac(7);
    SurveyAssembler camera(mac);
    std::vector<unsigned char> datagram = SurveyDatagram(mac, 9);
    std::vector<_LANDAPWirelessStation> stations;
    stations.reserve(LANDAP_SURVEY_MAX_STATIONS);
    for (auto _ : state) {
        stations.clear();
        bool more = false;
        benchmark::DoNotOptimize(camera.TakeSurveyDatagram(
            datagram.data(), static_cast<int>(datagram.size()), 9, stations, more));
    }
    state.SetItemsProcessed(state.iterations() * LANDAP_SURVEY_MAX_STATIONS);
}
BENCHMARK(BM_SurveyAssembly);

// The exported camera information record, made once per camera by
// QVFGetCameraInfo.
void BM_WrapCameraInfo(benchmark::State& state)
{
    _LANDAP_Device_Info info = SampleDeviceInfo(CameraMac(1));
    _QVFCamInfo record{};
    for (auto _ : state) {
        CLANCamFinder::WrapLANDAPCamInfo(&record, &info);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WrapCameraInfo);

}  // namespace

BENCHMARK_MAIN();
