#pragma once

#include <atomic>
#include <mutex>

// Lets another thread watch a long job and stop it. The job checks
// `cancelled()` at least every few milliseconds; a cancelled job returns
// without a result.
class JobProgress {
public:
    virtual ~JobProgress() = default;

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // 0..100, for a progress bar.
    int percent() const {
        const long long total = total_.load(std::memory_order_relaxed);
        const long long done = done_.load(std::memory_order_relaxed);
        return total > 0 ? int(done * 100 / total) : 0;
    }

    // The units done and planned so far, for a finer share than percent().
    long long doneUnits() const { return done_.load(std::memory_order_relaxed); }
    long long totalUnits() const { return total_.load(std::memory_order_relaxed); }

    // Job side: the amount of work, then what has been done of it.
    void start(long long total) {
        std::lock_guard<std::mutex> lock(reportMutex_);
        done_.store(0, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        reported_.store(0, std::memory_order_relaxed);
    }
    void advance(long long units) {
        done_.fetch_add(units, std::memory_order_relaxed);
        if (percent() > reported_.load(std::memory_order_relaxed))
            report();
    }

protected:
    // Called whenever the percentage rises, on one of the job's threads,
    // one call at a time and with rising values.
    virtual void onPercent(int /*percent*/) {}

private:
    void report() {
        std::lock_guard<std::mutex> lock(reportMutex_);
        const int now = percent();
        if (now > reported_.load(std::memory_order_relaxed)) {
            reported_.store(now, std::memory_order_relaxed);
            onPercent(now);
        }
    }

    std::atomic<bool> cancelled_{false};
    std::atomic<long long> done_{0};
    std::atomic<long long> total_{0};
    std::atomic<int> reported_{0};
    std::mutex reportMutex_;
};
