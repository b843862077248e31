#pragma once

#include "os/CriticalSection.h"

// Holds a CriticalSection for the length of a block, also when an exception leaves it.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(&section) { section_->lock(); }
    ~CriticalSectionLock() { section_->unlock(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* section_;
};
