// Running the finder jobs one at a time on their own thread.
#include "FinderJobs.h"

#include <utility>

// Hands each job from Run through a locked queue to the worker thread, which posts the result back
// to the main thread. The page number stored by Run is compared twice, before the job starts and
// again before callPage. The worker starts in the initializer list, so the members it uses must
// stay declared before it.
FinderJobs::FinderJobs(const PageTracker& pages, PostToMain postToMain, CallPage callPage)
    : pages(pages),
      postToMain(std::move(postToMain)),
      callPage(std::move(callPage)),
      worker(&FinderJobs::Work, this)
{
}

FinderJobs::~FinderJobs()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
    }
    changed.notify_all();
    worker.join();
}

void FinderJobs::Run(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back({std::move(job), pages.Current()});
    }
    changed.notify_all();
}

void FinderJobs::Work()
{
    for (;;) {
        Queued next;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            // Moved out under the lock, so the job itself runs unlocked and Run need not wait for
            // it.
            next = std::move(queue.front());
            queue.pop_front();
        }
        if (next.page != pages.Current()) continue;
        PageCall result = next.job();
        postToMain([this, page = next.page, result = std::move(result)] {
            if (page == pages.Current()) callPage(result);
        });
    }
}
