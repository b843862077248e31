#pragma once

#include <atomic>
#include <new>

#include "os/CriticalSection.h"
#include "os/CriticalSectionLock.h"

// A process-wide object created on first use: a pointer, a created flag and a lock of its own.
// The lock is constructed with the library's static objects, before any export runs.
template <class T>
class LazySingleton {
public:
    LazySingleton() : instance_(nullptr), created_(false) {}
    LazySingleton(const LazySingleton&) = delete;
    LazySingleton& operator=(const LazySingleton&) = delete;

    // Creates the object under the lock after a second test of the flag. If construction
    // throws, the memory is released and the flag stays clear.
    T* get() {
        if (created_.load(std::memory_order_acquire)) return instance_;
        CriticalSectionLock guard(section_);
        if (!created_.load(std::memory_order_relaxed)) {
            instance_ = new (std::nothrow) T();
            created_.store(true, std::memory_order_release);
        }
        return instance_;
    }

    bool exists() const { return created_.load(std::memory_order_acquire); }

    // Deletes the object and clears pointer and flag, under the lock unless `locked` is false.
    void destroy(bool locked = true) {
        if (!locked) {
            release();
            return;
        }
        CriticalSectionLock guard(section_);
        release();
    }

    CriticalSection& section() { return section_; }

private:
    void release() {
        delete instance_;
        instance_ = nullptr;
        created_.store(false, std::memory_order_release);
    }

    T* instance_;
    std::atomic<bool> created_;
    CriticalSection section_;
};
