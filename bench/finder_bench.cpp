// The finder side of the benchmark. Runs one measurement against the
// cameras on the LAN it is started in and writes its figures as JSON:
//
//   finder_bench discovery --expect N --out FILE   a search, as QVFFinderSearch runs it
//   finder_bench drain     --expect N --out FILE   the same burst taken by a bare recvmmsg loop
//   finder_bench enumerate --expect N --out FILE   a search, then QVFGetCameraInfo for each
//                                                  camera, then directed exchanges paired
//                                                  with bare round trips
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

struct Options {
    std::string mode;
    long expect = 0;
    std::string out;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;
    options.mode = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        if (name == "--expect")
            options.expect = std::stol(argv[i + 1]);
        else if (name == "--out")
            options.out = argv[i + 1];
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

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return PerItem(sum, static_cast<long>(values.size()));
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

json ReceiveBufferFigures()
{
    bench::BareUdpSocket probe(CLANDAPMgr::kDiscoveryReceiveBuffer);
    return {{"requested_bytes", CLANDAPMgr::kDiscoveryReceiveBuffer},
            {"granted_bytes", probe.receiveBufferBytes()},
            {"privileged", probe.forcedBuffer()}};
}

// QVFFinderSearch's own path (the manager's Refresh with the finder's
// search time), with a callback added that only notes the time.
json MeasureDiscovery(long expect)
{
    json receiveBuffer = ReceiveBufferFigures();
    long hwmEmpty = bench::ProcessStatusKb("VmHWM");
    long heapEmpty = bench::HeapInUseBytes();

    QVFFinderHandle finder = QVFCreateFinder();
    FoundLog log;
    int64_t start = bench::MonotonicNs();
    int64_t cpuStart = bench::ThreadCpuNs();
    finder->Manager().Refresh(CLANCamFinder::kSearchTimeMs, &FoundLog::OnFound, &log);
    int64_t cpu = bench::ThreadCpuNs() - cpuStart;
    int64_t end = bench::MonotonicNs();
    long found = finder->Manager().GetCameraNum();

    long hwmAfter = bench::ProcessStatusKb("VmHWM");
    long heapAfter = bench::HeapInUseBytes();
    json result = {
        {"mode", "discovery"},
        {"expect", expect},
        {"found", found},
        {"request_to_last_reply_ms", log.count ? (log.lastNs - start) / kNsPerMs : 0.0},
        {"search_ms", (end - start) / kNsPerMs},
        {"cpu_ms", cpu / kNsPerMs},
        {"cpu_us_per_reply", PerItem(cpu / kNsPerUs, found)},
        {"replies_per_cpu_second", cpu > 0 ? found * 1e9 / static_cast<double>(cpu) : 0.0},
        {"receive_buffer", receiveBuffer},
        {"memory",
         {{"hwm_empty_kb", hwmEmpty},
          {"hwm_after_kb", hwmAfter},
          {"kb_per_camera", PerItem(static_cast<double>(hwmAfter - hwmEmpty), found)},
          {"heap_bytes_per_camera", PerItem(static_cast<double>(heapAfter - heapEmpty), found)},
          {"camera_object_bytes", sizeof(CLANDAPObj)}}},
    };
    QVFDestroyFinder(finder);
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

json Spread(const std::vector<double>& us)
{
    return {{"mean_us", Mean(us)}, {"median_us", Median(us)}, {"samples", us.size()}};
}

// Directed exchanges of the library and bare round trips, one after the
// other for the same camera and alternating which goes first, so the two
// see the same machine; `pairs` of them, going round the cameras.
json MeasurePairs(QVFFinderHandle finder, int cameras, int pairs)
{
    bench::BareUdpSocket bare(0);
    std::vector<double> library, floor, libraryCpu, floorCpu;
    long failed = 0;
    for (int k = 0; k < pairs; ++k) {
        int index = k % cameras;
        MAC_ADDR mac;
        QVFGetCameraMAC(finder, index, &mac);
        for (int turn = 0; turn < 2; ++turn) {
            bool libraryTurn = (turn == 0) == (k % 2 == 0);
            int64_t cpuStart = bench::ThreadCpuNs();
            double took;
            if (libraryTurn) {
                took = TimedRefresh(finder, index);
            } else {
                int64_t ns = bare.roundTrip(mac, static_cast<uint16_t>(0x5000 + k));
                took = ns >= 0 ? ns / kNsPerUs : -1;
            }
            double cpu = (bench::ThreadCpuNs() - cpuStart) / kNsPerUs;
            if (took < 0) {
                ++failed;
                continue;
            }
            (libraryTurn ? library : floor).push_back(took);
            (libraryTurn ? libraryCpu : floorCpu).push_back(cpu);
        }
    }
    return {{"failed", failed},
            {"library", Spread(library)},
            {"bare", Spread(floor)},
            {"overhead_median_us", Median(library) - Median(floor)},
            {"library_cpu", Spread(libraryCpu)},
            {"bare_cpu", Spread(floorCpu)},
            {"cpu_overhead_median_us", Median(libraryCpu) - Median(floorCpu)}};
}

// What the wizard does: a search, then every camera's information. Then,
// as the wizard's next search would, a new finder and search, whose first
// exchange with each camera is paired with a bare round trip; and those
// exchanges again, warm.
json MeasureEnumeration(long expect)
{
    QVFFinderHandle finder = QVFCreateFinder();
    int64_t start = bench::MonotonicNs();
    QVFFinderSearch(finder, 0);
    int64_t searched = bench::MonotonicNs();
    int cameras = QVFGetCameraNum(finder);
    long refreshed = 0;
    int64_t cpuStart = bench::ThreadCpuNs();
    for (int i = 0; i < cameras; ++i)
        refreshed += RefreshCamera(finder, i) ? 1 : 0;
    int64_t cpu = bench::ThreadCpuNs() - cpuStart;
    int64_t end = bench::MonotonicNs();
    QVFDestroyFinder(finder);

    double totalMs = (end - start) / kNsPerMs;
    json result = {
        {"mode", "enumerate"},
        {"expect", expect},
        {"found", cameras},
        {"refreshed", refreshed},
        {"search_ms", (searched - start) / kNsPerMs},
        {"info_ms", (end - searched) / kNsPerMs},
        {"total_ms", totalMs},
        {"beyond_window_ms", totalMs - CLANCamFinder::kSearchTimeMs},
        {"exchange_us", PerItem((end - searched) / kNsPerUs, cameras)},
        {"exchange_cpu_us", PerItem(cpu / kNsPerUs, cameras)},
    };

    finder = QVFCreateFinder();
    QVFFinderSearch(finder, 0);
    int again = QVFGetCameraNum(finder);
    if (again > 0) {
        json first = MeasurePairs(finder, again, again);
        json warm = MeasurePairs(finder, again, std::max(again, kMinimumPairs));
        result["first_pairs"] = first;
        result["warm_pairs"] = warm;
        result["overhead_us"] = first["overhead_median_us"];
        result["warm_overhead_us"] = warm["overhead_median_us"];
        result["cpu_overhead_us"] = warm["cpu_overhead_median_us"];
    }
    QVFDestroyFinder(finder);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: finder_bench discovery|drain|enumerate --expect N --out FILE\n";
        return 2;
    }
    json result;
    if (options.mode == "discovery")
        result = MeasureDiscovery(options.expect);
    else if (options.mode == "drain")
        result = MeasureDrain(options.expect);
    else if (options.mode == "enumerate")
        result = MeasureEnumeration(options.expect);
    else {
        std::cerr << "finder_bench: unknown mode " << options.mode << "\n";
        return 2;
    }
    std::fflush(stdout);
    std::ofstream(options.out) << result.dump(2) << "\n";
    return 0;
}
