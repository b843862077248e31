#pragma once

#include <cstdint>

#include "os/CaughtExceptionCode.h"

// The exception boundary of an export: runs the work and turns whatever it raises into a code
// (caughtExceptionCode), so that no unwinding reaches the host. Locks taken inside the work are
// scoped, so unwinding releases them.
template <class Work>
std::uint32_t runGuarded(Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return caughtExceptionCode();
    }
}
