// The jobs beside the search: one at a time in the order asked, one result
// each, handed over on the main thread to the page that asked and to no
// other.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PageCallPrinter.h"
#include "core/FinderJobs.h"

namespace {

using namespace std::chrono_literals;

// The main loop, played by the test: what the jobs post waits here until
// the test runs it.
class MainLoop {
public:
    // Called from the thread that runs the jobs while the test may be waiting in RunUntil, hence
    // the lock and the notification.
    void Post(std::function<void()> work)
    {
        std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(std::move(work));
        changed.notify_all();
    }
    // Waits for `count` pieces of work in all, then runs those not yet run.
    void RunUntil(size_t count)
    {
        std::vector<std::function<void()>> ready;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The count is the total since the loop was made, not since the last call. On a
            // timeout the assertion returns with nothing run.
            ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return posted.size() >= count; }))
                << posted.size() << " of " << count << " posted";
            // Finished work stays in the list so that its size remains the total; `ran` marks
            // where the new work begins. With three posted and one run, the second and third are
            // copied.
            ready.assign(posted.begin() + static_cast<long>(ran), posted.end());
            ran = posted.size();
        }
        // Runs outside the lock, so work that posts more work does not deadlock on it.
        for (auto& work : ready) work();
    }
    size_t Posted()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return posted.size();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::function<void()>> posted;
    size_t ran = 0;
};

class Jobs : public ::testing::Test {
protected:
    // The jobs object is declared last and so destroyed first, while the tracker, the loop and the
    // list it uses still exist.
    PageTracker pages;
    MainLoop loop;
    std::vector<PageCall> delivered;
    std::thread::id mainThread = std::this_thread::get_id();
    FinderJobs jobs{pages, [this](std::function<void()> work) { loop.Post(std::move(work)); },
                    [this](const PageCall& call) {
                        // The check is made at delivery, so a result handed over straight from the
                        // job's thread fails here.
                        EXPECT_EQ(std::this_thread::get_id(), mainThread);
                        delivered.push_back(call);
                    }};
};

TEST_F(Jobs, RunOneAtATimeInOrderWithOneResultEach)
{
    std::mutex mutex;
    int running = 0, most = 0;
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        // `i` is captured by value because the job runs after the loop has moved on. The rest is
        // by reference, which holds because the test waits for all four results.
        jobs.Run([&, i] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                most = std::max(most, ++running);
                order.push_back(i);
            }
            // Keeps each job running long enough for another to overlap it, if that were possible;
            // `most` would then pass 1.
            std::this_thread::sleep_for(5ms);
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            return PageCall{"Done", {std::to_string(i)}};
        });
    }
    loop.RunUntil(4);
    EXPECT_EQ(delivered,
              (std::vector<PageCall>{{"Done", {"0"}}, {"Done", {"1"}}, {"Done", {"2"}}, {"Done", {"3"}}}));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(most, 1);
}

TEST_F(Jobs, ResultForAPageThatWasLeftIsDropped)
{
    jobs.Run([] { return PageCall{"Done", {"left"}}; });
    while (loop.Posted() < 1) std::this_thread::sleep_for(1ms);
    // The result has been posted but not run when the page changes, so this shows that the page is
    // checked at the handover, not only when the job ends.
    pages.NewPage();
    jobs.Run([] { return PageCall{"Done", {"shown"}}; });
    // Waits for two, because the dropped result was posted as well.
    loop.RunUntil(2);
    EXPECT_EQ(delivered, (std::vector<PageCall>{{"Done", {"shown"}}}));
}

TEST_F(Jobs, JobOfAPageThatWasLeftBeforeItStartsDoesNotRun)
{
    // Held by the test, the mutex stops the first job midway, which keeps the second one queued
    // while the page changes.
    std::mutex gate;
    gate.lock();
    std::promise<void> started;
    bool ranLeft = false;
    jobs.Run([&] {
        started.set_value();
        std::lock_guard<std::mutex> wait(gate);
        return PageCall{"Done", {"first"}};
    });
    jobs.Run([&] {
        ranLeft = true;
        return PageCall{"Done", {"left"}};
    });
    // Without this wait the page could change before the first job had started, and it too would
    // be skipped.
    started.get_future().wait();
    pages.NewPage();
    jobs.Run([] { return PageCall{"Done", {"shown"}}; });
    // Opened only once all three jobs are queued. The two posts awaited next are the first job's
    // result, dropped because its page has gone, and that of the new page.
    gate.unlock();
    loop.RunUntil(2);
    EXPECT_FALSE(ranLeft);
    EXPECT_EQ(delivered, (std::vector<PageCall>{{"Done", {"shown"}}}));
}

}  // namespace
