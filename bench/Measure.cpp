/*
 * Reads clocks through clock_gettime, memory fields from the text of /proc/self/status, and heap
 * use from the allocator's own statistics. Nothing is kept between calls, so callers take
 * differences themselves.
 */
#include "Measure.h"

#include <malloc.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

int64_t Read(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

int64_t MonotonicNs()
{
    return Read(CLOCK_MONOTONIC);
}

int64_t ThreadCpuNs()
{
    return Read(CLOCK_THREAD_CPUTIME_ID);
}

long ProcessStatusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the match cover the whole field name, not just the start of a longer one.
    const std::string key = field + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::istringstream value(line.substr(key.size()));
        long kb = -1;
        value >> kb;
        return kb;
    }
    return -1;
}

long HeapInUseBytes()
{
    struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps separately are counted in hblkhd, not in uordblks.
    return static_cast<long>(info.uordblks + info.hblkhd);
}

}  // namespace bench
