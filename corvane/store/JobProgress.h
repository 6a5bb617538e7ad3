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

    // The units of work done and planned so far, finer than the percentage
    // (a render of hours moves by less than one percent a minute); both 0
    // until the job says. Any thread; the two may be a report apart.
    long long DoneUnits() const { return m_done.load(std::memory_order_relaxed); }
    long long PlannedUnits() const { return m_planned.load(std::memory_order_relaxed); }

    // Called by the job on the thread that runs it.
    void SetPercent(int percent) {
        if (percent != m_percent.exchange(percent, std::memory_order_relaxed)) {
            OnPercent(percent);
        }
    }
    void SetUnits(long long done, long long planned) {
        const bool changed = done != m_done.exchange(done, std::memory_order_relaxed);
        if (planned != m_planned.exchange(planned, std::memory_order_relaxed) || changed) {
            OnUnits(done, planned);
        }
    }

protected:
    // On the job's thread whenever the percentage changes.
    virtual void OnPercent(int /*percent*/) {}
    // On the job's thread whenever the units change.
    virtual void OnUnits(long long /*done*/, long long /*planned*/) {}

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{0};
    std::atomic<long long> m_done{0};
    std::atomic<long long> m_planned{0};
};
