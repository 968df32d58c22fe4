// The wizard's search on its own thread, and the hand-over of its results
// to the main thread.
#include "CameraSearch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "CameraRecord.h"
#include "Reachability.h"

namespace {

int64_t NowMs()
{
    // The steady clock does not jump when the system time is set, so differences between two
    // readings are true durations.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct FoundCamera {
    // The finder's own index, which can differ from the position in the vector because cameras
    // that could not be read are left out.
    int index;
    _QVFCamInfo info;
};

bool SharesAddress(const std::vector<FoundCamera>& found, const FoundCamera& camera)
{
    const std::string_view address = FieldText(camera.info.ipAddress, sizeof camera.info.ipAddress);
    for (const FoundCamera& other : found) {
        // Comparing indexes keeps a camera from matching its own entry.
        if (other.index != camera.index && FieldText(other.info.ipAddress, sizeof other.info.ipAddress) == address)
            return true;
    }
    return false;
}

std::optional<HostNetwork> AdapterNetwork(CameraFinder& finder, QVFFinderHandle hFinder, int index)
{
    _QVFAdapterInfo adapter = {};
    if (finder.GetCameraAdapter(hFinder, index, adapter) != 0) return std::nullopt;
    return NetworkOf(adapter);
}

// The page calls for the cameras of `model` (any model when it is empty)
// the search found, in index order. Every camera is refreshed, so that an
// address that two of them report shows whatever their models.
std::vector<PageCall> CameraCalls(CameraFinder& finder, QVFFinderHandle hFinder, const std::string& model)
{
    std::vector<FoundCamera> found;
    const int count = finder.GetCameraNum(hFinder);
    for (int index = 0; index < count; ++index) {
        _QVFCamInfo info = {};
        // A camera whose details cannot be read is dropped from the results, and the others are
        // still reported.
        if (finder.GetCameraInfo(hFinder, index, info) == 0) found.push_back({index, info});
    }
    std::vector<PageCall> calls;
    for (const FoundCamera& camera : found) {
        // The filter comes after all cameras are gathered: one of another model is not listed, yet
        // still counts when SharesAddress looks for a clash.
        if (!model.empty() && !IsModel(camera.info, model)) continue;
        std::vector<std::string> record = CameraRecord(camera.info);
        const Reach reach =
            ReachOf(record[2], AdapterNetwork(finder, hFinder, camera.index), SharesAddress(found, camera));
        // Copied out before the record is moved away, because the calls that follow name the
        // camera by it.
        const std::string mac = record[1];
        calls.push_back({"AddCameraList", std::move(record)});
        if (reach != Reach::Reachable) calls.push_back({"CameraUnreachable", {mac, ReachName(reach)}});
        calls.push_back(
            {"CameraDetails",
             {mac, PageText(FieldText(camera.info.modelName, sizeof camera.info.modelName)),
              camera.info.dhcpEnabled ? "1" : "0"}});
    }
    return calls;
}

}  // namespace

CameraSearch::CameraSearch(SharedFinder& finder, const PageTracker& pages, CallPage callPage, Delivered delivered)
    : finder(finder), pages(pages), callPage(std::move(callPage)), delivered(std::move(delivered))
{
}

CameraSearch::~CameraSearch()
{
    // Destroying a std::thread that is still joinable would end the process.
    if (searchThread.joinable()) searchThread.join();
}

void CameraSearch::SearchCamera(const std::string& model)
{
    Ask({Request::Kind::Model, model, pages.Current()});
}

void CameraSearch::SearchAnyCamera()
{
    Ask({Request::Kind::AnyModel, {}, pages.Current()});
}

void CameraSearch::RefuseSearch()
{
    Ask({Request::Kind::Refused, {}, pages.Current()});
}

void CameraSearch::Ask(Request request)
{
    // There is a single waiting place, so of several requests made during a search only the last
    // is kept.
    if (searching) {
        waiting = std::move(request);
        return;
    }
    Start(std::move(request));
}

bool CameraSearch::Start(Request request)
{
    // A request may have waited while the user went to another page; it is then dropped without
    // any call.
    if (request.page != pages.Current()) return false;
    if (request.kind == Request::Kind::Refused) {
        callPage({"CompleteSearch", {}});
        return false;
    }
    // Relaxed order is enough, as no search thread exists yet and starting one makes these writes
    // visible to it.
    bComplete.store(false, std::memory_order_relaxed);
    CamInfoList.clear();
    heard = 0;
    requestOn = 0;
    lastNewAtMs = NowMs();
    listening = true;
    searching = true;
    searchingFor = request.page;
    // Assigning to a thread that is still joinable would end the process, so the previous one must
    // have been joined; FinishSearchCamera does that before it clears `searching`.
    searchThread = std::thread(&CameraSearch::DoSearchCamera, this, std::move(request.model));
    return true;
}

void CameraSearch::HeardOf(int camerasListed, int request, void* data)
{
    auto* self = static_cast<CameraSearch*>(data);
    // A camera not heard before, or a new request, starts the idle limit
    // again.
    const bool newCamera = camerasListed > self->heard.exchange(camerasListed);
    const bool newRequest = request != self->requestOn.exchange(request);
    if (newCamera || newRequest) self->lastNewAtMs = NowMs();
}

void CameraSearch::DoSearchCamera(std::string model)
{
    std::vector<PageCall> calls = finder.Use([&](CameraFinder& library, QVFFinderHandle& hFinder) {
        if (hFinder) {
            // The handle is taken by reference, so the new finder replaces the shared one for
            // later jobs too. Indexes from before this point no longer apply.
            library.DestroyFinder(hFinder);
            hFinder = nullptr;
        }
        hFinder = library.CreateFinder();
        if (!hFinder) return std::vector<PageCall>{};
        library.SetSearchProgress(hFinder, &CameraSearch::HeardOf, this);
        const int searched = library.FinderSearch(hFinder);
        // Taken off again so that the library does not keep a pointer to this object beyond the
        // search.
        library.SetSearchProgress(hFinder, nullptr, nullptr);
        // Turns the progress shown from "listening" to "reading" while the details are fetched.
        listening = false;
        if (searched != 0) return std::vector<PageCall>{};
        std::vector<PageCall> found = CameraCalls(library, hFinder, model);
        unsigned lost = 0;
        if (library.GetSearchLostAnswers(hFinder, lost) == 0 && lost > 0)
            found.push_back({"SearchLostAnswers", {std::to_string(lost)}});
        return found;
    });
    CamInfoList = std::move(calls);
    // Set on every path, a failed search included: the list is then empty and the page gets
    // CompleteSearch alone. The thread touches no member after this, so the main thread may take
    // over.
    bComplete.store(true, std::memory_order_release);
}

bool CameraSearch::ReportProgress()
{
    // Between completion and the next poll this reports nothing but still returns true, since the
    // results have yet to be delivered.
    if (!searching || bComplete.load(std::memory_order_acquire)) return searching;
    if (searchingFor != pages.Current()) return true;
    const int cameras = heard;
    if (listening) {
        // The search thread may store a newer time between the two readings, which would make the
        // difference negative; it is then shown as 0.
        const int64_t since = std::max<int64_t>(0, NowMs() - lastNewAtMs);
        callPage({"SearchProgress",
                  {"listening", std::to_string(cameras), std::to_string(since), std::to_string(kSearchIdleLimitMs)}});
    } else {
        callPage({"SearchProgress", {"reading", std::to_string(cameras), "0", std::to_string(kSearchIdleLimitMs)}});
    }
    return true;
}

bool CameraSearch::FinishSearchCamera()
{
    if (!searching) return false;
    if (!bComplete.load(std::memory_order_acquire)) return true;

    // Hardly waits, as setting the flag was the thread's last step.
    searchThread.join();
    searching = false;
    // If the page has been left, the results are discarded, but a waiting request still gets its
    // turn below.
    if (searchingFor == pages.Current()) {
        std::vector<std::string> macs;
        for (const PageCall& call : CamInfoList) {
            callPage(call);
            if (call.function == "AddCameraList") macs.push_back(call.args.at(1));
        }
        callPage({"CompleteSearch", {}});
        if (delivered && !macs.empty()) delivered(macs);
    }
    if (!waiting) return false;
    // The waiting place is emptied before the start, so a request that is refused or dropped is
    // not tried again. Polling goes on only if a new thread was started.
    return Start(*std::exchange(waiting, std::nullopt));
}

void CameraSearch::Close()
{
    // Dropped first, so that no further search can follow the one that may still be running.
    waiting.reset();
    // A search thread that has not finished still uses the handle.
    if (searching && !bComplete.load(std::memory_order_acquire)) return;
    if (searchThread.joinable()) searchThread.join();
    searching = false;
    finder.ReleaseUnlessInUse();
    CamInfoList.clear();
}
