// A finder that plays a network of cameras from a list, for the tests of
// the wizard's search. It can hold a search until the test lets it go, and
// it notices a handle released while a search still uses it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/CameraFinder.h"

// Copies `text` into a fixed-size field, NUL-terminated when it fits.
template <size_t N> void CopyText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

struct FakeCamera {
    std::string model;
    std::string name;
    bool answersRefresh = true;
};

class FakeFinder : public CameraFinder {
public:
    std::vector<FakeCamera> cameras;
    int searchResult = 0;
    bool createFails = false;

    // Camera i (from 0) has hardware address 02:00:00:00:00:0(i+1), address
    // 198.51.100.(i+1), web port 80 and flags1 0x02.
    static _QVFCamInfo InfoOf(size_t i, const FakeCamera& camera)
    {
        _QVFCamInfo info = {};
        info.header = {QVF_SETTINGS_VERSION, QVF_CAMINFO_BODY_SIZE};
        CopyText(info.modelName, camera.model);
        CopyText(info.cameraName, camera.name);
        info.macAddress = {{0x02, 0, 0, 0, 0, static_cast<unsigned char>(i + 1)}};
        CopyText(info.ipAddress, "198.51.100." + std::to_string(i + 1));
        info.webPort = 80;
        info.flags1 = 0x02;
        return info;
    }

    // Searches wait in FinderSearch until Release().
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }

    size_t LiveHandles()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return live.size();
    }
    bool ReleasedInUse()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return destroyedInUse;
    }
    int MostSearchesAtOnce()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return mostAtOnce;
    }
    // Waits until a search has begun.
    void WaitForSearch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return searching > 0; });
    }

    QVFFinderHandle CreateFinder() override
    {
        if (createFails) return nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        auto handle = reinterpret_cast<QVFFinderHandle>(++made);
        live.insert(handle);
        return handle;
    }
    void DestroyFinder(QVFFinderHandle hFinder) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (inUse.count(hFinder)) destroyedInUse = true;
        live.erase(hFinder);
    }
    int FinderSearch(QVFFinderHandle hFinder) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        inUse.insert(hFinder);
        mostAtOnce = std::max(mostAtOnce, ++searching);
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
        --searching;
        inUse.erase(hFinder);
        return searchResult;
    }
    int GetCameraNum(QVFFinderHandle) override { return static_cast<int>(cameras.size()); }
    int GetCameraInfo(QVFFinderHandle, int index, _QVFCamInfo& info) override
    {
        const FakeCamera& camera = cameras.at(static_cast<size_t>(index));
        if (!camera.answersRefresh) return -1;
        info = InfoOf(static_cast<size_t>(index), camera);
        return 0;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int searching = 0;
    int mostAtOnce = 0;
    uintptr_t made = 0;
    std::set<QVFFinderHandle> live, inUse;
    bool destroyedInUse = false;
};
