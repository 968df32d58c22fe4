// The spinner and the bar, redrawn by their own thread while a call waits.
#include "Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

// Keeps one status line on standard error up to date from a thread that lives as long as the
// object. The constructor starts the thread only when Shown() is true. The thread holds mutex_
// except while it waits on wake_, so SetLabel and Above run between two draws. The destructor sets
// stop_, wakes and joins the thread, then wipes the line.
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kBarWidth = 24;
// A spinner for a wait shorter than this would only flicker.
constexpr auto kSpinnerDelay = std::chrono::milliseconds(300);

}  // namespace

bool Progress::Shown()
{
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

Progress::Progress(std::string label, std::chrono::milliseconds total)
    : label_(std::move(label)), total_(total), start_(std::chrono::steady_clock::now())
{
    if (!Shown())
        return;
    drawer_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        for (size_t tick = 0; !stop_; ++tick) {
            Draw(tick);
            // The wait gives up the mutex, which is when SetLabel and Above get their turn. The
            // predicate ends it at once on stop_.
            wake_.wait_for(lock, kRedraw, [this] { return stop_; });
        }
    });
}

Progress::~Progress()
{
    if (!drawer_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    drawer_.join();
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void Progress::SetLabel(std::string label)
{
    std::lock_guard<std::mutex> lock(mutex_);
    label_ = std::move(label);
}

void Progress::Above(const std::function<void()>& print)
{
    // Held while `print` runs, so no draw lands among its lines; `print` must not call SetLabel or
    // Above on this object, since the mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex_);
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
    print();
}

void Progress::Draw(size_t tick)
{
    static const char spinner[] = "|/-\\";
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    if (total_.count() == 0 && elapsed < kSpinnerDelay)
        return;
    std::string line = "\r\033[K";
    if (total_.count() > 0) {
        const double done = std::min(1.0, double(elapsed.count()) / double(total_.count()));
        const int filled = static_cast<int>(done * kBarWidth);
        line += "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
        // Rounds up: with 1500 ms left, 2499 / 1000 gives 2 s.
        const long left = static_cast<long>((total_ - elapsed).count() + 999) / 1000;
        line += label_ + " (" + std::to_string(left > 0 ? left : 0) + " s left)";
    } else {
        line += spinner[tick % 4];
        line += " " + label_;
    }
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void WaitWithProgress(const std::string& label, std::chrono::milliseconds wait)
{
    Progress progress(label, wait);
    std::this_thread::sleep_for(wait);
}
