#include "ui/ProgressWorker.h"

#include <chrono>

ProgressWorker::ProgressWorker(const CommandHost::Job& job)
    : thread_([this, job] {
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
      }) {}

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
    thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}
