// Live progress on standard error while camfinder waits: a spinner with a
// label, or a bar when the wait's length is known. Drawn only when standard
// error is a terminal, so logs and pipes get none of it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class Progress {
public:
    // `total` zero: a spinner; otherwise a bar that fills over `total`.
    explicit Progress(std::string label,
                      std::chrono::milliseconds total = std::chrono::milliseconds::zero());
    // Clears the line.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void SetLabel(std::string label);
    // Runs `print`, which writes whole lines to the terminal, with the
    // progress line cleared first; the next tick draws it again below them.
    void Above(const std::function<void()>& print);

    static bool Shown();

private:
    void Draw(size_t tick);

    std::string label_;
    std::chrono::milliseconds total_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool drawn_ = false;
    std::thread drawer_;
};

// Sleeps `wait`, shown as a bar labelled `label`.
void WaitWithProgress(const std::string& label, std::chrono::milliseconds wait);
