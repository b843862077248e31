#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "os/OwnedHandle.h"

// A Win32 event that can carry a result code from the signalling thread to the waiting one.
// set() signals success; set(code) signals a failure with its code, which a wait consumes.
class Event {
public:
    Event(bool manualReset, bool initiallySet, const std::string& name);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void set(std::uint32_t code);
    void reset();
    // True after a plain set(); false on a time-out, an abandoned wait, or a set(code)
    // (whose code getCode() returns). Raises when the wait itself fails.
    bool wait(std::uint32_t milliseconds);
    std::uint32_t getCode() const { return code_; }

private:
    HANDLE createEvent(bool manualReset, bool initiallySet, const std::string& name);
    void signal();

    std::string name_;
    bool carriesCode_;
    std::uint32_t code_;
    OwnedHandle handle_;
};
