// The wizard's finder work beside the search (the steps of moving a
// camera): run one at a time on a thread of its own, in the order asked,
// each giving one result for the page that asked. The result is handed over
// on the main thread, and dropped when that page has been left; a job whose
// page has been left before it starts does not run.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "PageCall.h"
#include "PageTracker.h"

class FinderJobs {
public:
    using Job = std::function<PageCall()>;
    // Runs a piece of work on the main thread, later.
    using PostToMain = std::function<void(std::function<void()> work)>;
    using CallPage = std::function<void(const PageCall& call)>;

    FinderJobs(const PageTracker& pages, PostToMain postToMain, CallPage callPage);
    // Waits for the job that runs; those still waiting are dropped.
    ~FinderJobs();
    FinderJobs(const FinderJobs&) = delete;
    FinderJobs& operator=(const FinderJobs&) = delete;

    // Main thread: queues `job` for the page shown now.
    void Run(Job job);

private:
    struct Queued {
        Job job;
        PageTracker::Page page;
    };

    void Work();

    const PageTracker& pages;
    PostToMain postToMain;
    CallPage callPage;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Queued> queue;
    bool stopping = false;
    std::thread worker;
};
