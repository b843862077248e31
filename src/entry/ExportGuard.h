#pragma once

#include <cstdint>

#include "net/Exception.h"

// The exception boundary of an export: runs the work and turns an Exception of the plug-in's
// family into its code. Locks taken inside the work are scoped, so unwinding releases them.
template <class Work>
std::uint32_t runGuarded(Work&& work) {
    try {
        return work();
    } catch (const Exception& error) {
        return error.getCode();
    }
}
