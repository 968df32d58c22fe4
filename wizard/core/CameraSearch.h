// The wizard's search for the cameras of one model, or of every model.
// SearchCamera (main thread, asked by the page) starts DoSearchCamera on a
// thread of its own; FinishSearchCamera, polled once a second on the main
// thread, hands the records to the page once the thread has set bComplete,
// unless the page that asked has been left.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PageCall.h"
#include "PageTracker.h"
#include "SharedFinder.h"

// A search ends once this long passes without a new camera, as the
// library's searches do (QVFFinderSearchAdapters' "Blocks:" line).
constexpr int kSearchIdleLimitMs = 3000;

class CameraSearch {
public:
    // Calls one of the page's script functions in the main frame.
    using CallPage = std::function<void(const PageCall& call)>;

    // Told, after a delivery, the hardware addresses of the cameras the page
    // got (the wizard then asks each whether it still takes its factory
    // credentials).
    using Delivered = std::function<void(const std::vector<std::string>& macs)>;

    CameraSearch(SharedFinder& finder, const PageTracker& pages, CallPage callPage, Delivered delivered = {});
    // Waits for a search thread that still runs.
    ~CameraSearch();
    CameraSearch(const CameraSearch&) = delete;
    CameraSearch& operator=(const CameraSearch&) = delete;

    // Starts a search for `model` on behalf of the page shown now. While one
    // runs, the request waits for it and starts once its records are
    // delivered; a later request replaces a waiting one. Every search that
    // starts is delivered exactly once, to the page that asked, if it is
    // still shown; a waiting request of a page that has been left is dropped.
    void SearchCamera(const std::string& model);
    // The same for cameras of any model.
    void SearchAnyCamera();
    // A request whose model could not be taken. It finds nothing, and its
    // page gets CompleteSearch() alone, in its turn like any other.
    void RefuseSearch();
    // One tick of the poll. Once the running search is complete: per camera
    // of the model an AddCameraList call, a CameraUnreachable call for one
    // this host cannot reach and a CameraDetails call (mac, model, whether
    // it uses DHCP); SearchLostAnswers(count) when answers were lost, so
    // that cameras may be missing; then CompleteSearch(); then the waiting
    // request is started. Returns whether the poll must go on.
    bool FinishSearchCamera();
    // Main thread, more often than the poll: while a search runs, tells the
    // page that asked how it goes, SearchProgress(stage, cameras, sinceLastMs,
    // idleLimitMs): "listening" with the cameras heard so far and the time
    // since the last new one (or the last request), or "reading" with the
    // cameras whose details it reads once the listening has ended. Returns
    // whether a search runs.
    bool ReportProgress();
    // Before the process ends: releases the handle, unless a thread still
    // uses it.
    void Close();

private:
    struct Request {
        enum class Kind { Model, AnyModel, Refused } kind;
        std::string model;
        PageTracker::Page page = 0;
    };

    void Ask(Request request);
    // On the searching thread, from the library.
    static void HeardOf(int camerasListed, int request, void* self);
    // Whether a search thread started for `request`.
    bool Start(Request request);
    // `model` is empty for any model.
    void DoSearchCamera(std::string model);

    SharedFinder& finder;
    const PageTracker& pages;
    CallPage callPage;
    Delivered delivered;

    // The hand-over: the thread fills CamInfoList, then sets bComplete with
    // release order; the main thread reads the list after seeing the flag
    // with acquire order.
    std::atomic<bool> bComplete{false};
    std::vector<PageCall> CamInfoList;

    // Written by the search thread, read by the main thread for the page's
    // progress only: each on its own.
    std::atomic<int> heard{0};
    std::atomic<int> requestOn{0};
    std::atomic<int64_t> lastNewAtMs{0};
    std::atomic<bool> listening{false};

    // Main thread only.
    std::thread searchThread;
    bool searching = false;
    PageTracker::Page searchingFor = 0;
    std::optional<Request> waiting;
};
