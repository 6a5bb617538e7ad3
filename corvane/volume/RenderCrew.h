#pragma once

#include "store/JobProgress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The threads of one render and the progress its watcher sees: the share
// of the planned work units done so far.
class RenderCrew {
public:
    RenderCrew(JobProgress* watcher, long long plannedUnits)
        : m_watcher(watcher), m_total(plannedUnits) {
        const unsigned cores = std::thread::hardware_concurrency();
        m_size = cores == 0 ? 1 : static_cast<int>(cores);
    }

    int Size() const { return m_size; }
    bool Cancelled() const { return m_watcher != nullptr && m_watcher->IsCancelled(); }
    // Any thread.
    void Advance(long long units) { m_done.fetch_add(units, std::memory_order_relaxed); }
    long long Done() const { return m_done.load(std::memory_order_relaxed); }
    // The work planned in all, once better known.
    void Replan(long long plannedUnits) { m_total.store(plannedUnits); }

    // body(item, worker) for every item, on Size() threads while the calling
    // thread reports progress. Stops taking items once cancelled.
    template <class Body> void For(int count, Body&& body) {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        int running = m_size;
        std::exception_ptr error;
        auto work = [&](int worker) {
            try {
                for (int item; !Cancelled() && (item = next.fetch_add(1)) < count;) {
                    body(item, worker);
                }
            } catch (...) {
                const std::lock_guard lock(mutex);
                error = std::current_exception();
                next.store(count);
            }
            const std::lock_guard lock(mutex);
            --running;
            finished.notify_one();
        };
        std::vector<std::thread> threads;
        for (int w = 0; w < m_size; ++w) {
            try {
                threads.emplace_back(work, w);
            } catch (...) {
                // No more threads to be had: the ones running share the work.
                const std::lock_guard lock(mutex);
                running -= m_size - w;
                break;
            }
        }
        if (threads.empty()) {
            running = 1;
            work(0);
        }
        {
            std::unique_lock lock(mutex);
            while (running > 0) {
                finished.wait_for(lock, std::chrono::milliseconds(20));
                Report();
            }
        }
        // Also when the items took less than one wait: each pass shows.
        Report();
        for (std::thread& t : threads) {
            t.join();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }

    // On the thread that started the render. The share shown never goes
    // back, also when a new plan is larger than the one before, and stops at
    // 99 until Finish: a pass may end at the plan's total and still be
    // followed by another over its undecided columns, so 100 before the
    // render's last cancel check would announce a result that a cancel can
    // still withdraw.
    void Report() { Show(false); }
    // On the thread that started the render, once it can no longer be
    // cancelled.
    void Finish() { Show(true); }

private:
    void Show(bool finished) {
        const long long total = m_total.load();
        if (m_watcher != nullptr && total > 0) {
            const long long counted = m_done.load();
            const long long done = counted < total ? counted : total;
            m_watcher->SetUnits(done, total);
            const int share = static_cast<int>(done * 100 / total);
            const int percent = finished ? 100 : (share < 99 ? share : 99);
            if (percent > m_shown) {
                m_shown = percent;
                m_watcher->SetPercent(percent);
            }
        }
    }

    JobProgress* m_watcher;
    std::atomic<long long> m_total;
    std::atomic<long long> m_done{0};
    int m_size = 1;
    int m_shown = -1;
};
