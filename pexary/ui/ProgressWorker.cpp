#include "ui/ProgressWorker.h"

#include <chrono>
#include <system_error>

ProgressWorker::ProgressWorker(const CommandHost::Job& job) {
    auto body = [this, job] {
        std::exception_ptr failure;
        try {
            job(progress_);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        failure_ = failure;
        done_ = true;
        ended_.notify_all();
    };
    try {
        thread_ = std::thread(body);
    } catch (const std::system_error&) {
        // No thread to be had (a process or memory limit): the job runs here,
        // without showing its progress, rather than not at all.
        body();
    }
}

ProgressWorker::~ProgressWorker() {
    if (thread_.joinable()) {
        progress_.cancel();
        thread_.join();
    }
}

bool ProgressWorker::waitFor(int ms) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
}

void ProgressWorker::finish() {
    if (thread_.joinable())
        thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}
