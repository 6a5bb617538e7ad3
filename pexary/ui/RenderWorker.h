#pragma once

#include "ui/CommandHost.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// Runs a render job on a thread of its own while the caller keeps its own
// thread (the user interface, or batch mode's progress line) going.
class RenderWorker {
public:
    explicit RenderWorker(const CommandHost::RenderJob& job);
    // Stops the job and waits for it when the result was never taken.
    ~RenderWorker();
    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    RenderProgress& progress() { return progress_; }
    // Waits at most `ms` milliseconds for the job to end; true once it has.
    bool waitFor(int ms);
    // The job's result, after it has ended; rethrows what the job threw.
    VolumeResult take();

private:
    RenderProgress progress_;
    VolumeResult result_;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};
