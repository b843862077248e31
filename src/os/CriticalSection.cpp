/*
 * Counts entries beside the Win32 section; depth_ changes only while the calling thread owns the
 * section, so plain arithmetic is enough.
 */
#include "os/CriticalSection.h"

CriticalSection::CriticalSection() : depth_(0) { ::InitializeCriticalSection(&section_); }

CriticalSection::~CriticalSection() { ::DeleteCriticalSection(&section_); }

void CriticalSection::lock() {
    ::EnterCriticalSection(&section_);
    ++depth_;
}

void CriticalSection::unlock() {
    --depth_;
    ::LeaveCriticalSection(&section_);
}
