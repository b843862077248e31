#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Something to say once a call has run for a while, unless it ends first: `show` runs on a
// thread of the notice's own when `delay` has passed since construction, and not at all when
// the object is destroyed before then. The object's scope is the call; the destructor waits for
// a `show` that has begun. `show` must not throw.
class DelayedNotice {
public:
    DelayedNotice(std::function<void()> show, std::chrono::milliseconds delay);
    ~DelayedNotice();
    DelayedNotice(const DelayedNotice&) = delete;
    DelayedNotice& operator=(const DelayedNotice&) = delete;

    // Whether `show` has run (complete once the object is destroyed, or while it waits in
    // waitShown).
    bool shown();
    // Waits until `show` has run, or `bound` has passed; true when it has run.
    bool waitShown(std::chrono::milliseconds bound);

private:
    void run(std::chrono::milliseconds delay);

    std::function<void()> show_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;  // the call ended: no show any more
    bool shown_ = false;
    std::thread thread_;  // last: it starts once the members above exist
};
