#pragma once
// The one owner of a system handle: move-only, released exactly once by its destructor or by
// reset(). Each kind of handle is an alias that names its type, its release function and the
// value that means "no handle", so a new kind is one line and nothing else releases handles.
// A release keeps the thread's last error (LastErrorKeeper).

#include <utility>

#include "os/LastErrorKeeper.h"

template <class T, auto Close, T Invalid = T{}>
class unique_any {
public:
    using pointer = T;

    unique_any() noexcept = default;
    explicit unique_any(T value) noexcept : value_(value) {}
    unique_any(unique_any&& other) noexcept : value_(std::exchange(other.value_, Invalid)) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, Invalid));
        return *this;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    ~unique_any() { reset(); }

    T get() const noexcept { return value_; }
    // Gives the handle up without releasing it; the caller owns it from here on.
    T release() noexcept { return std::exchange(value_, Invalid); }
    void reset(T value = Invalid) noexcept {
        const T old = std::exchange(value_, value);
        if (old != Invalid) {
            const LastErrorKeeper kept;
            Close(old);
        }
    }
    // For a function that writes a new handle through an out-parameter (RegOpenKeyExA's
    // phkResult): releases the held handle and gives the storage, which holds "no handle" until
    // the function writes it, so the owner takes over what the call made with no raw temporary.
    T* put() noexcept {
        reset();
        return &value_;
    }
    explicit operator bool() const noexcept { return value_ != Invalid; }

private:
    T value_ = Invalid;
};
