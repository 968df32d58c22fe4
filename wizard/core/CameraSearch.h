// The wizard's search for the cameras of one model. SearchCamera (main
// thread, asked by the page) starts DoSearchCamera on a thread of its own;
// FinishSearchCamera, polled once a second on the main thread, hands the
// records to the page once the thread has set bComplete.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CameraFinder.h"

class CameraSearch {
public:
    // Runs a piece of script in the main frame of the wizard's page.
    using RunScript = std::function<void(const std::string& script)>;

    CameraSearch(CameraFinder& finder, RunScript runScript);
    // Waits for a search thread that still runs, then releases hFinder.
    ~CameraSearch();
    CameraSearch(const CameraSearch&) = delete;
    CameraSearch& operator=(const CameraSearch&) = delete;

    // Starts a search for `model`. While one runs, the request waits for it
    // and starts once its records are delivered; a later request replaces
    // a waiting one. Every search that starts is delivered exactly once.
    void SearchCamera(const std::string& model);
    // One tick of the poll. Once the running search is complete: its
    // records as AddCameraList calls, then CompleteSearch(), then the
    // waiting request is started. Returns whether the poll must go on.
    bool FinishSearchCamera();
    // Before the process ends: releases hFinder, unless a search thread
    // still uses it (the handle then goes with the process).
    void Close();

private:
    void Start(const std::string& model);
    void DoSearchCamera(std::string model);

    CameraFinder& finder;
    RunScript runScript;

    // Written by the search thread; read by the main thread only when no
    // search thread runs.
    QVFFinderHandle hFinder = nullptr;
    // The hand-over: the thread fills CamInfoList, then sets bComplete with
    // release order; the main thread reads the list after seeing the flag
    // with acquire order.
    std::atomic<bool> bComplete{false};
    std::vector<std::string> CamInfoList;

    // Main thread only.
    std::thread searchThread;
    bool searching = false;
    std::optional<std::string> waitingModel;
};
