/*
 * Pairs a Win32 event with a flag and a code. A setter stores these before it signals, so a waiter
 * that wakes finds them in place; the wait then turns the flag into its result.
 */
#include "os/Event.h"

#include "net/Win32Exception.h"

Event::Event(bool manualReset, bool initiallySet, const std::string& name)
    : name_(name), carriesCode_(false), code_(0), handle_(createEvent(manualReset, initiallySet, name)) {}

HANDLE Event::createEvent(bool manualReset, bool initiallySet, const std::string& name) {
    // An empty name makes an unnamed event.
    HANDLE handle = ::CreateEventA(nullptr, manualReset ? TRUE : FALSE, initiallySet ? TRUE : FALSE,
                                   name.empty() ? nullptr : name.c_str());
    if (handle == nullptr) throwLastWin32Error("Event::createEvent() failed");
    return handle;
}

void Event::signal() {
    if (!::SetEvent(handle_.get())) {
        // Kept before the exception is built, so getCode() and the exception report the same
        // error.
        code_ = ::GetLastError();
        throw Win32Exception("Event::set() failed", code_);
    }
}

void Event::set() {
    code_ = 0;
    signal();
}

void Event::set(std::uint32_t code) {
    code_ = code;
    carriesCode_ = true;
    signal();
}

void Event::reset() {
    // Drops a code that no wait has consumed yet.
    carriesCode_ = false;
    code_ = 0;
    if (!::ResetEvent(handle_.get())) {
        code_ = ::GetLastError();
        throw Win32Exception("Event::reset() failed", code_);
    }
}

bool Event::wait(std::uint32_t milliseconds) {
    const DWORD result = ::WaitForSingleObject(handle_.get(), milliseconds);
    switch (result) {
    case WAIT_OBJECT_0:
        if (!carriesCode_) return true;
        // Only the flag is consumed. After set(5), the wait returns false and getCode() still
        // gives 5.
        carriesCode_ = false;
        return false;
    case WAIT_TIMEOUT:
        return false;
    case WAIT_FAILED:
        throwLastWin32Error("Event::wait() failed");
    default:
        return false;
    }
}
