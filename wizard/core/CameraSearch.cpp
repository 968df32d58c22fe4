#include "CameraSearch.h"

#include <utility>

#include "CameraRecord.h"

CameraSearch::CameraSearch(CameraFinder& finder, RunScript runScript)
    : finder(finder), runScript(std::move(runScript))
{
}

CameraSearch::~CameraSearch()
{
    if (searchThread.joinable()) searchThread.join();
    if (hFinder) finder.DestroyFinder(hFinder);
}

void CameraSearch::SearchCamera(const std::string& model)
{
    if (searching) {
        waitingModel = model;
        return;
    }
    Start(model);
}

void CameraSearch::Start(const std::string& model)
{
    bComplete.store(false, std::memory_order_relaxed);
    CamInfoList.clear();
    searching = true;
    searchThread = std::thread(&CameraSearch::DoSearchCamera, this, model);
}

void CameraSearch::DoSearchCamera(std::string model)
{
    if (hFinder) {
        finder.DestroyFinder(hFinder);
        hFinder = nullptr;
    }
    hFinder = finder.CreateFinder();
    if (hFinder && finder.FinderSearch(hFinder) == 0) {
        const int count = finder.GetCameraNum(hFinder);
        for (int index = 0; index < count; ++index) {
            _QVFCamInfo info = {};
            if (finder.GetCameraInfo(hFinder, index, info) != 0) continue;
            if (!IsModel(info, model)) continue;
            CamInfoList.push_back(CameraRecord(info));
        }
    }
    bComplete.store(true, std::memory_order_release);
}

bool CameraSearch::FinishSearchCamera()
{
    if (!searching) return false;
    if (!bComplete.load(std::memory_order_acquire)) return true;

    searchThread.join();
    searching = false;
    for (const std::string& record : CamInfoList) runScript("AddCameraList" + record);
    runScript("CompleteSearch()");

    if (!waitingModel) return false;
    Start(*std::exchange(waitingModel, std::nullopt));
    return true;
}

void CameraSearch::Close()
{
    waitingModel.reset();
    // A search thread that has not finished still uses hFinder.
    if (searching && !bComplete.load(std::memory_order_acquire)) return;
    if (searchThread.joinable()) searchThread.join();
    searching = false;
    if (hFinder) {
        finder.DestroyFinder(hFinder);
        hFinder = nullptr;
    }
    CamInfoList.clear();
}
