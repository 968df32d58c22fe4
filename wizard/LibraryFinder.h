// The wizard's search on the finder library itself.
#pragma once

#include "core/CameraFinder.h"

class LibraryFinder final : public CameraFinder {
public:
    QVFFinderHandle CreateFinder() override;
    void DestroyFinder(QVFFinderHandle hFinder) override;
    int FinderSearch(QVFFinderHandle hFinder) override;
    int GetCameraNum(QVFFinderHandle hFinder) override;
    int GetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info) override;
};
