#include "LibraryFinder.h"

QVFFinderHandle LibraryFinder::CreateFinder()
{
    return QVFCreateFinder();
}

void LibraryFinder::DestroyFinder(QVFFinderHandle hFinder)
{
    QVFDestroyFinder(hFinder);
}

int LibraryFinder::FinderSearch(QVFFinderHandle hFinder)
{
    return QVFFinderSearch(hFinder, 0);
}

int LibraryFinder::GetCameraNum(QVFFinderHandle hFinder)
{
    return QVFGetCameraNum(hFinder);
}

int LibraryFinder::GetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info)
{
    uint32_t size = sizeof info;
    return QVFGetCameraInfo(hFinder, index, &info.header, &size);
}
