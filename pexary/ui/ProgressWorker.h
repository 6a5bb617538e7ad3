#pragma once

#include "ui/CommandHost.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// Runs a long job on a thread of its own while the caller keeps its own
// thread (the user interface, or batch mode's progress line) going. When no
// thread can be started, the job has run to its end once constructed.
class ProgressWorker {
public:
    explicit ProgressWorker(const CommandHost::Job& job);
    // Stops the job and waits for it when it was never finished.
    ~ProgressWorker();
    ProgressWorker(const ProgressWorker&) = delete;
    ProgressWorker& operator=(const ProgressWorker&) = delete;

    JobProgress& progress() { return progress_; }
    // Waits at most `ms` milliseconds for the job to end; true once it has.
    bool waitFor(int ms);
    // After the job has ended: rethrows what the job threw.
    void finish();

private:
    JobProgress progress_;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};
