// Ctrl-C and SIGTERM during a batch: the first lets the cameras in flight
// finish and starts no other, the second ends the run at once. A thread of
// its own takes the signals (sigwait), so what they do may lock and print.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class BatchInterrupt {
public:
    // Blocks SIGINT and SIGTERM in the calling thread and so in every thread
    // it starts from now on: make it before the batch starts any thread.
    BatchInterrupt();
    ~BatchInterrupt();
    BatchInterrupt(const BatchInterrupt&) = delete;
    BatchInterrupt& operator=(const BatchInterrupt&) = delete;

    bool Stopping() const { return stopping_; }
    // What stopped the run: "SIGINT (Ctrl-C)" or "SIGTERM".
    std::string Cause() const;

    // `first` runs at the first signal; `last` at the second, after which
    // the process ends at once with the status Interrupted. Both run on the
    // signal thread.
    void SetActions(std::function<void()> first, std::function<void()> last);

private:
    void Watch();

    sigset_t signals_;
    sigset_t previous_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> closing_{false};
    std::atomic<int> cause_{0};
    std::mutex mutex_;
    std::function<void()> first_;
    std::function<void()> last_;
    std::thread watcher_;
};
