#pragma once

#include <atomic>

// Lets another thread watch a long job and stop it. The job checks
// `cancelled()` at least every few milliseconds; a cancelled job returns
// without a result.
class JobProgress {
public:
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // 0..100, for a progress bar.
    int percent() const {
        const long long total = total_.load(std::memory_order_relaxed);
        const long long done = done_.load(std::memory_order_relaxed);
        return total > 0 ? int(done * 100 / total) : 0;
    }

    // Job side: the amount of work, then what has been done of it.
    void start(long long total) {
        done_.store(0, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
    }
    void advance(long long units) { done_.fetch_add(units, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<long long> done_{0};
    std::atomic<long long> total_{0};
};
