// Clocks and process figures the benchmark programs read.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Nanoseconds of a clock that never jumps.
int64_t MonotonicNs();
// CPU time the calling thread has used, user and system, in nanoseconds.
int64_t ThreadCpuNs();
// A "kB" field of /proc/self/status (VmHWM, VmRSS, ...); -1 when absent.
long ProcessStatusKb(const std::string& field);
// Bytes the heap hands out right now.
long HeapInUseBytes();

}  // namespace bench
