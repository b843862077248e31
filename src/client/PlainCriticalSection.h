#pragma once

#include <windows.h>

// A plain Win32 critical section, initialised and deleted with its owner. PcmClient's locks are
// these rather than the os/ classes; they are entered only through PlainCriticalSectionGuard.
class PlainCriticalSection {
public:
    PlainCriticalSection() { ::InitializeCriticalSection(&section_); }
    ~PlainCriticalSection() { ::DeleteCriticalSection(&section_); }
    PlainCriticalSection(const PlainCriticalSection&) = delete;
    PlainCriticalSection& operator=(const PlainCriticalSection&) = delete;

    CRITICAL_SECTION* get() { return &section_; }

private:
    CRITICAL_SECTION section_;
};
