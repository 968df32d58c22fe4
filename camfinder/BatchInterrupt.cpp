// The signal thread of a batch.
#include "BatchInterrupt.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>

#include "ExitStatus.h"

BatchInterrupt::BatchInterrupt()
{
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    watcher_ = std::thread([this] { Watch(); });
}

BatchInterrupt::~BatchInterrupt()
{
    closing_ = true;
    // A signal sent to the watcher alone ends its wait.
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::string BatchInterrupt::Cause() const
{
    return cause_ == SIGTERM ? "SIGTERM" : "SIGINT (Ctrl-C)";
}

void BatchInterrupt::SetActions(std::function<void()> first, std::function<void()> last)
{
    std::lock_guard<std::mutex> lock(mutex_);
    first_ = std::move(first);
    last_ = std::move(last);
}

void BatchInterrupt::Watch()
{
    for (;;) {
        int signal = 0;
        if (sigwait(&signals_, &signal) != 0 || closing_)
            return;
        // Held while the action runs, so that SetActions waits for it: an
        // action refers to the run that set it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            cause_ = signal;
            stopping_ = true;
            if (first_)
                first_();
            continue;
        }
        if (last_)
            last_();
        std::fflush(stdout);
        std::fflush(stderr);
        // The workers are inside library calls that cannot be cut short.
        _exit(static_cast<int>(ExitStatus::Interrupted));
    }
}
