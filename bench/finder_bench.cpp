// The finder side of the benchmark. Runs one measurement against the
// cameras on the LAN it is started in and writes its figures as JSON:
//
//   finder_bench discovery --expect N --out FILE [--adapters]
//       a search as QVFFinderSearch runs it (with --adapters, one out of
//       every adapter, as QVFFinderSearchAdapters runs it)
//   finder_bench drain --expect N --out FILE
//       the same burst taken by a bare recvmmsg loop
//   finder_bench enumerate --expect N --out FILE [--library-first 0|1]
//       a search, QVFGetCameraInfo for each camera, the memory it took, the
//       same loop with bare round trips after it (or before), then directed
//       exchanges paired with bare round trips
//   finder_bench first --expect N --out FILE [--library-first 0|1]
//       a search, then the process's first QVFGetCameraInfo and a bare round
//       trip, in the order given, then warm ones of each
//
// The library's own lines go to standard output as usual.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BCModule.h"
#include "BareUdp.h"
#include "LANCamFinder.h"
#include "LANDAPObj.h"
#include "Measure.h"
#include "QVFLANFinderLib.h"

using nlohmann::json;

namespace {

constexpr double kNsPerMs = 1e6;
constexpr double kNsPerUs = 1e3;
constexpr int kMinimumPairs = 200;
constexpr int kMostPairs = 1000;
constexpr int kWarmPairsAfterFirst = 50;

struct Options {
    std::string mode;
    long expect = 0;
    std::string out;
    bool adapters = false;
    bool libraryFirst = true;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;
    options.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string name = argv[i];
        bool hasValue = i + 1 < argc;
        if (name == "--adapters")
            options.adapters = true;
        else if (name == "--expect" && hasValue)
            options.expect = std::stol(argv[++i]);
        else if (name == "--out" && hasValue)
            options.out = argv[++i];
        else if (name == "--library-first" && hasValue)
            options.libraryFirst = std::string(argv[++i]) != "0";
        else
            return false;
    }
    return !options.out.empty() && options.expect > 0;
}

double PerItem(double total, long count)
{
    return count > 0 ? total / static_cast<double>(count) : 0.0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// When each camera entered the registry, as the search's callback reports it.
struct FoundLog {
    long count = 0;
    int64_t lastNs = 0;

    static unsigned long OnFound(void* self, void* /*deviceInfo*/, unsigned long /*length*/)
    {
        FoundLog* log = static_cast<FoundLog*>(self);
        ++log->count;
        log->lastNs = bench::MonotonicNs();
        return 0;
    }
};

// What the discovery's receive gets from the kernel in this process: one
// socket's buffer, whether it could pass the system's limit, and how many
// sockets the receive spreads over.
json ReceiveBufferFigures()
{
    bench::BareUdpSocket probe(CLANDAPMgr::kDiscoveryReceiveBuffer);
    CBCModule module;
    module.Create(nullptr, 0, 0);
    module.SpreadReceiveBuffer(CLANDAPMgr::kDiscoveryReceiveBuffer, CLANDAPMgr::kBroadcastKeyAt);
    return {{"requested_bytes", CLANDAPMgr::kDiscoveryReceiveBuffer},
            {"granted_bytes", probe.receiveBufferBytes()},
            {"privileged", probe.forcedBuffer()},
            {"sockets", module.ReceiveSockets()}};
}

json MemoryFigures(long hwmEmptyKb, long heapEmpty, long cameras)
{
    long hwm = bench::ProcessStatusKb("VmHWM");
    long rss = bench::ProcessStatusKb("VmRSS");
    return {{"hwm_empty_kb", hwmEmptyKb},
            {"hwm_after_kb", hwm},
            {"rss_after_kb", rss},
            {"kb_per_camera", PerItem(static_cast<double>(hwm - hwmEmptyKb), cameras)},
            {"heap_bytes_per_camera",
             PerItem(static_cast<double>(bench::HeapInUseBytes() - heapEmpty), cameras)},
            {"camera_object_bytes", sizeof(CLANDAPObj)}};
}

// The answers the library said it lost, line by line, while the lines go
// on to standard output as usual.
struct LostLines {
    unsigned long long said = 0;

    static void Take(const char* line, void* self)
    {
        unsigned long long count = 0;
        if (std::sscanf(line, "Search lost %llu answers", &count) == 1)
            static_cast<LostLines*>(self)->said += count;
        std::printf("%s\n", line);
    }
};

// QVFFinderSearch's own path (the manager's Refresh with the finder's
// search time), or QVFFinderSearchAdapters' (RefreshAdapters), with a
// callback added that only notes the time.
json MeasureDiscovery(long expect, bool adapters)
{
    json receiveBuffer = ReceiveBufferFigures();
    long hwmEmpty = bench::ProcessStatusKb("VmHWM");
    long heapEmpty = bench::HeapInUseBytes();

    QVFFinderHandle finder = QVFCreateFinder();
    CLANDAPMgr& manager = finder->Manager();
    FoundLog log;
    LostLines lost;
    QVFSetLogHandler(&LostLines::Take, &lost);
    int requests = 0;
    manager.SetSearchProgress(
        [](int /*listed*/, int request, void* counted) {
            int& most = *static_cast<int*>(counted);
            most = std::max(most, request);
        },
        &requests);
    int64_t start = bench::MonotonicNs();
    int64_t cpuStart = bench::ThreadCpuNs();
    if (adapters)
        manager.RefreshAdapters(CLANCamFinder::kSearchTimeMs, {}, &FoundLog::OnFound, &log);
    else
        manager.Refresh(CLANCamFinder::kSearchTimeMs, &FoundLog::OnFound, &log);
    int64_t cpu = bench::ThreadCpuNs() - cpuStart;
    int64_t end = bench::MonotonicNs();
    long found = manager.GetCameraNum();
    int searched = 0;
    for (int i = 0; i < manager.Adapters().GetAdapterNum(); ++i)
        searched += manager.UseOfAdapter(i) == CLANDAPMgr::AdapterUse::Searched ? 1 : 0;

    json result = {
        {"mode", "discovery"},
        {"expect", expect},
        {"adapters", adapters},
        {"adapters_searched", searched},
        {"found", found},
        {"requests", requests},
        {"lost_answers", manager.LostAnswers()},
        {"lost_answers_said", lost.said},
        {"request_to_last_reply_ms", log.count ? (log.lastNs - start) / kNsPerMs : 0.0},
        {"search_ms", (end - start) / kNsPerMs},
        {"end_after_last_reply_ms", log.count ? (end - log.lastNs) / kNsPerMs : 0.0},
        {"cpu_ms", cpu / kNsPerMs},
        {"cpu_us_per_reply", PerItem(cpu / kNsPerUs, found)},
        {"replies_per_cpu_second", cpu > 0 ? found * 1e9 / static_cast<double>(cpu) : 0.0},
        {"receive_buffer", receiveBuffer},
        {"memory", MemoryFigures(hwmEmpty, heapEmpty, found)},
    };
    QVFDestroyFinder(finder);
    QVFSetLogHandler(nullptr, nullptr);
    return result;
}

json MeasureDrain(long expect)
{
    bench::BareUdpSocket socket(CLANDAPMgr::kDiscoveryReceiveBuffer);
    if (!socket.ok())
        return {{"mode", "drain"}, {"error", "no socket"}};
    int64_t start = bench::MonotonicNs();
    int64_t cpuStart = bench::ThreadCpuNs();
    socket.sendDiscovery(0x4242);
    bench::DrainResult drained = socket.drain(expect);
    int64_t cpu = bench::ThreadCpuNs() - cpuStart;
    return {
        {"mode", "drain"},
        {"expect", expect},
        {"received", drained.received},
        {"request_to_last_reply_ms",
         drained.received ? (drained.lastReplyNs - start) / kNsPerMs : 0.0},
        {"cpu_ms", cpu / kNsPerMs},
        {"cpu_us_per_reply", PerItem(cpu / kNsPerUs, drained.received)},
        {"replies_per_cpu_second",
         cpu > 0 ? drained.received * 1e9 / static_cast<double>(cpu) : 0.0},
        {"receive_buffer", {{"granted_bytes", socket.receiveBufferBytes()},
                            {"privileged", socket.forcedBuffer()}}},
    };
}

bool RefreshCamera(QVFFinderHandle finder, int index)
{
    _QVFCamInfo record;
    uint32_t size = sizeof record;
    return QVFGetCameraInfo(finder, index, &record.header, &size) == 0;
}

// Microseconds QVFGetCameraInfo took, or -1 when it failed.
double TimedRefresh(QVFFinderHandle finder, int index)
{
    int64_t start = bench::MonotonicNs();
    bool ok = RefreshCamera(finder, index);
    return ok ? (bench::MonotonicNs() - start) / kNsPerUs : -1;
}

// Microseconds of a bare round trip to the camera, or -1.
double TimedRoundTrip(bench::BareUdpSocket& bare, const MAC_ADDR& mac, uint16_t sequence)
{
    int64_t ns = bare.roundTrip(mac, sequence);
    return ns >= 0 ? ns / kNsPerUs : -1;
}

json Spread(const std::vector<double>& us)
{
    return {{"median_us", Median(us)}, {"samples", us.size()}};
}

// Directed exchanges of the library and bare round trips, one after the
// other for the same camera and alternating which goes first, so the two
// see the same machine; `pairs` of them, going round the cameras.
json MeasurePairs(QVFFinderHandle finder, int cameras, int pairs, bench::BareUdpSocket& bare)
{
    std::vector<double> library, floor;
    long failed = 0;
    for (int k = 0; k < pairs; ++k) {
        int index = k % cameras;
        MAC_ADDR mac;
        QVFGetCameraMAC(finder, index, &mac);
        for (int turn = 0; turn < 2; ++turn) {
            bool libraryTurn = (turn == 0) == (k % 2 == 0);
            double took = libraryTurn ? TimedRefresh(finder, index)
                                      : TimedRoundTrip(bare, mac, static_cast<uint16_t>(0x5000 + k));
            if (took < 0)
                ++failed;
            else
                (libraryTurn ? library : floor).push_back(took);
        }
    }
    double bareMedian = Median(floor);
    return {{"failed", failed},
            {"library", Spread(library)},
            {"bare", Spread(floor)},
            {"ratio", bareMedian > 0 ? Median(library) / bareMedian : 0.0}};
}

// The wizard's loop done with bare round trips instead: one to each camera.
double BareLoopUs(QVFFinderHandle finder, int cameras, bench::BareUdpSocket& bare)
{
    int64_t start = bench::MonotonicNs();
    for (int i = 0; i < cameras; ++i) {
        MAC_ADDR mac;
        QVFGetCameraMAC(finder, i, &mac);
        bare.roundTrip(mac, static_cast<uint16_t>(0x6000 + i));
    }
    return (bench::MonotonicNs() - start) / kNsPerUs;
}

// What the wizard does: a search, then every camera's information; the
// memory that took; the same loop with bare round trips, before or after
// it; then exchanges paired with bare round trips.
json MeasureEnumeration(long expect, bool libraryFirst)
{
    long hwmEmpty = bench::ProcessStatusKb("VmHWM");
    long heapEmpty = bench::HeapInUseBytes();
    QVFFinderHandle finder = QVFCreateFinder();
    int64_t start = bench::MonotonicNs();
    QVFFinderSearch(finder, 0);
    int64_t searched = bench::MonotonicNs();
    int cameras = QVFGetCameraNum(finder);
    json afterSearch = MemoryFigures(hwmEmpty, heapEmpty, cameras);
    bench::BareUdpSocket bare(0);
    double bareLoopUs = libraryFirst ? 0 : BareLoopUs(finder, cameras, bare);
    long refreshed = 0;
    int64_t loopStart = bench::MonotonicNs();
    int64_t cpuStart = bench::ThreadCpuNs();
    for (int i = 0; i < cameras; ++i)
        refreshed += RefreshCamera(finder, i) ? 1 : 0;
    int64_t cpu = bench::ThreadCpuNs() - cpuStart;
    int64_t end = bench::MonotonicNs();
    json afterEnumeration = MemoryFigures(hwmEmpty, heapEmpty, cameras);
    if (libraryFirst)
        bareLoopUs = BareLoopUs(finder, cameras, bare);

    double loopMs = (end - loopStart) / kNsPerMs;
    double totalMs = (searched - start) / kNsPerMs + loopMs;
    json result = {
        {"mode", "enumerate"},
        {"expect", expect},
        {"library_first", libraryFirst},
        {"found", cameras},
        {"refreshed", refreshed},
        {"search_ms", (searched - start) / kNsPerMs},
        {"info_ms", loopMs},
        {"total_ms", totalMs},
        {"beyond_window_ms", totalMs - CLANCamFinder::kSearchTimeMs},
        {"exchange_us", PerItem(loopMs * 1000, cameras)},
        {"exchange_cpu_us", PerItem(cpu / kNsPerUs, cameras)},
        {"bare_loop_us", PerItem(bareLoopUs, cameras)},
        {"loop_ratio", bareLoopUs > 0 ? loopMs * 1000 / bareLoopUs : 0.0},
        {"memory_after_search", afterSearch},
        {"memory", afterEnumeration},
    };
    if (cameras > 0) {
        int pairs = std::min(kMostPairs, std::max(cameras, kMinimumPairs));
        result["pairs"] = MeasurePairs(finder, cameras, pairs, bare);
    }
    QVFDestroyFinder(finder);
    return result;
}

// How camfinder runs: one search and one command per process. The LAN's
// hosts have idled through the search's last seconds, and the first
// datagram after that is slow for anyone; one bare round trip, not
// measured, wakes them before the process's first exchange is timed.
json MeasureFirstExchange(long expect, bool libraryFirst)
{
    QVFFinderHandle finder = QVFCreateFinder();
    QVFFinderSearch(finder, 0);
    int cameras = QVFGetCameraNum(finder);
    json result = {{"mode", "first"}, {"expect", expect}, {"found", cameras},
                   {"library_first", libraryFirst}};
    if (cameras > 0) {
        MAC_ADDR mac;
        QVFGetCameraMAC(finder, 0, &mac);
        bench::BareUdpSocket bare(0);
        result["wake_us"] = TimedRoundTrip(bare, mac, 0x4000);
        double library = -1, floor = -1;
        if (libraryFirst) {
            library = TimedRefresh(finder, 0);
            floor = TimedRoundTrip(bare, mac, 0x4001);
        } else {
            floor = TimedRoundTrip(bare, mac, 0x4001);
            library = TimedRefresh(finder, 0);
        }
        result["first_us"] = library;
        result["bare_us"] = floor;
        json warm = MeasurePairs(finder, 1, kWarmPairsAfterFirst, bare);
        result["warm"] = warm;
        double warmLibrary = warm["library"]["median_us"];
        result["ratio_to_warm"] = warmLibrary > 0 && library > 0 ? library / warmLibrary : 0.0;
    }
    QVFDestroyFinder(finder);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: finder_bench discovery|drain|enumerate|first --expect N --out FILE"
                     " [--adapters] [--library-first 0|1]\n";
        return 2;
    }
    json result;
    if (options.mode == "discovery")
        result = MeasureDiscovery(options.expect, options.adapters);
    else if (options.mode == "drain")
        result = MeasureDrain(options.expect);
    else if (options.mode == "enumerate")
        result = MeasureEnumeration(options.expect, options.libraryFirst);
    else if (options.mode == "first")
        result = MeasureFirstExchange(options.expect, options.libraryFirst);
    else {
        std::cerr << "finder_bench: unknown mode " << options.mode << "\n";
        return 2;
    }
    std::fflush(stdout);
    std::ofstream(options.out) << result.dump(2) << "\n";
    return 0;
}
