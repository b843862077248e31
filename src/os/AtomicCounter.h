/*
 * Lets threads share one count without a lock; increment and decrement return the new value.
 */
#pragma once

#include <windows.h>

#include <cstdint>

// A 32-bit counter changed only by interlocked operations.
class AtomicCounter {
public:
    explicit AtomicCounter(std::int32_t value = 0) : value_(value) {}

    void clear() { ::InterlockedExchange(&value_, 0); }
    std::int32_t increment() { return ::InterlockedIncrement(&value_); }
    std::int32_t decrement() { return ::InterlockedDecrement(&value_); }
    // Exchanging 0 for 0 never changes the count but reads it atomically; the cast is there
    // because the method is const.
    std::int32_t value() const { return ::InterlockedCompareExchange(const_cast<volatile LONG*>(&value_), 0, 0); }
    bool equals(const AtomicCounter& other) const { return &other == this || other.value() == value(); }

private:
    volatile LONG value_;
};
