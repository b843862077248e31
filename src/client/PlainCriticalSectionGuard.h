#pragma once

#include "client/PlainCriticalSection.h"

// Holds a PlainCriticalSection for the length of a block, on every way out of it.
class PlainCriticalSectionGuard {
public:
    explicit PlainCriticalSectionGuard(PlainCriticalSection& section) : section_(section.get()) {
        ::EnterCriticalSection(section_);
    }
    ~PlainCriticalSectionGuard() { ::LeaveCriticalSection(section_); }
    PlainCriticalSectionGuard(const PlainCriticalSectionGuard&) = delete;
    PlainCriticalSectionGuard& operator=(const PlainCriticalSectionGuard&) = delete;

private:
    CRITICAL_SECTION* section_;
};
