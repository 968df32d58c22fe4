// The finder handle the wizard's background work shares: each search makes
// a new one, and the steps that move a camera work on the cameras it found.
// One thread at a time uses it.
#pragma once

#include <mutex>

#include "CameraFinder.h"

class SharedFinder {
public:
    explicit SharedFinder(CameraFinder& finder) : finder(finder) {}
    // Releases the handle; no thread may still use it.
    ~SharedFinder();
    SharedFinder(const SharedFinder&) = delete;
    SharedFinder& operator=(const SharedFinder&) = delete;

    // Runs work(finder, handle) once no other thread uses them; the handle
    // is null before the first search, and work may replace it.
    template <typename Work>
    auto Use(Work work)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return work(finder, hFinder);
    }
    // Before the process ends: releases the handle, unless a thread uses
    // it right now (it then goes with the process).
    void ReleaseUnlessInUse();

private:
    CameraFinder& finder;
    std::mutex mutex;
    QVFFinderHandle hFinder = nullptr;
};
