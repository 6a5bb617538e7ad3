#pragma once

#include <atomic>

// Lets a render be watched and stopped from another thread. The render
// (CCorvaneDoc::RenderVolume) sets the percentage as it goes, checks for a
// cancel between short pieces of work (a few milliseconds each even with a
// thousand charges), and when cancelled returns false without touching
// zone C.
class RenderProgress {
public:
    virtual ~RenderProgress() = default;

    // Any thread.
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // 0..100; any thread.
    int Percent() const { return m_percent.load(std::memory_order_relaxed); }

    // Called by the render on the thread that started it.
    void SetPercent(int percent) {
        if (percent != m_percent.exchange(percent, std::memory_order_relaxed)) {
            OnPercent(percent);
        }
    }

protected:
    // On the rendering call's thread whenever the percentage changes.
    virtual void OnPercent(int /*percent*/) {}

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_percent{0};
};
