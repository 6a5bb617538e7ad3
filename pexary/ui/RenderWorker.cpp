/*
 * Runs the job on a thread that stores its result or exception under the mutex, then sets done_
 * and wakes waitFor().
 */
#include "ui/RenderWorker.h"

#include <chrono>
#include <utility>

// thread_ is declared last, so the members the job's thread uses exist before it starts.
RenderWorker::RenderWorker(const CommandHost::RenderJob& job)
    : thread_([this, job] {
          VolumeResult result;
          std::exception_ptr failure;
          try {
              result = job(progress_);
          } catch (...) {
              failure = std::current_exception();
          }
          std::lock_guard lock(mutex_);
          result_ = std::move(result);
          failure_ = failure;
          done_ = true;
          ended_.notify_all();
      }) {}

RenderWorker::~RenderWorker() {
    if (thread_.joinable()) {
        progress_.cancel();
        thread_.join();
    }
}

bool RenderWorker::waitFor(int ms) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
}

// Call once: joining again throws. After the join the members need no lock.
VolumeResult RenderWorker::take() {
    thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
    return std::move(result_);
}
