// The finder library calls the wizard's search makes, behind a seam so that
// the search can be tested with records fed by a fake.
#pragma once

#include "QVFLANFinderLib.h"

class CameraFinder {
public:
    virtual ~CameraFinder() = default;

    virtual QVFFinderHandle CreateFinder() = 0;
    virtual void DestroyFinder(QVFFinderHandle hFinder) = 0;
    // 0 when the search got an answer.
    virtual int FinderSearch(QVFFinderHandle hFinder) = 0;
    virtual int GetCameraNum(QVFFinderHandle hFinder) = 0;
    // 0 when `info` was filled after a fresh exchange with the camera.
    virtual int GetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info) = 0;
};
