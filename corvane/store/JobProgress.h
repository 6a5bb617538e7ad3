#pragma once

#include <atomic>

// Lets a long job be watched and stopped from another thread. The job sets
// the percentage as it goes and checks for a cancel between short pieces of
// work (the volume render: a few milliseconds each even with a thousand
// charges); a cancelled job stops without giving a result.
class JobProgress {
public:
    virtual ~JobProgress() = default;

    // Any thread.
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // 0..100; any thread.
    int Percent() const { return m_percent.load(std::memory_order_relaxed); }

    // Called by the job on the thread that runs it.
    void SetPercent(int percent) {
        if (percent != m_percent.exchange(percent, std::memory_order_relaxed)) {
            OnPercent(percent);
        }
    }

protected:
    // On the job's thread whenever the percentage changes.
    virtual void OnPercent(int /*percent*/) {}

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{0};
};
