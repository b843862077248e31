#include "DelayedNotice.h"

#include <utility>

DelayedNotice::DelayedNotice(std::function<void()> show, std::chrono::milliseconds delay)
    : show_(std::move(show)), thread_([this, delay] { run(delay); }) {}

DelayedNotice::~DelayedNotice() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DelayedNotice::run(std::chrono::milliseconds delay) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_for(lock, delay, [this] { return ended_; })) return;
    // Shown under the lock, so that the end of the call waits for a notice already begun.
    show_();
    shown_ = true;
    changed_.notify_all();
}

bool DelayedNotice::shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

bool DelayedNotice::waitShown(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return shown_; });
}
