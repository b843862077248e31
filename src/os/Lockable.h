#pragma once

#include <cstdint>

#include "os/CriticalSection.h"

// A base class that carries a lock of its own.
class Lockable {
public:
    Lockable() : word_(0) {}
    virtual ~Lockable() { word_ = 0; }
    Lockable(const Lockable&) = delete;
    Lockable& operator=(const Lockable&) = delete;

    CriticalSection& lockSection() { return section_; }

private:
    std::uintptr_t word_;
    CriticalSection section_;
};
