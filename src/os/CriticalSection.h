#pragma once

#include <windows.h>

#include <cstdint>

// A recursive lock over a Win32 critical section. Locked only through CriticalSectionLock.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock();
    void unlock();
    // Entries held by the owning thread; 0 when free.
    std::uint32_t depth() const { return depth_; }

private:
    CRITICAL_SECTION section_;
    std::uint32_t depth_;
};
