// The finder handle the search makes and the jobs share.
#include "SharedFinder.h"

SharedFinder::~SharedFinder()
{
    if (hFinder) finder.DestroyFinder(hFinder);
}

void SharedFinder::ReleaseUnlessInUse()
{
    std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
    if (!lock.owns_lock() || !hFinder) return;
    finder.DestroyFinder(hFinder);
    hFinder = nullptr;
}
