// Which page the web view shows, as a number that changes with every page
// load: work asked for by a page that has since been left is not handed to
// the page that came after it.
#pragma once

#include <atomic>
#include <cstdint>

class PageTracker {
public:
    using Page = uint64_t;

    // Read on any thread; the page changes on the main thread only.
    Page Current() const { return current.load(std::memory_order_acquire); }
    void NewPage() { current.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<Page> current{0};
};
