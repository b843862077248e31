#pragma once

#include <cstdint>
#include <new>

#include "net/Exception.h"

// The Win32 code that the exception now being handled stands for: an Exception of the plug-in's
// family gives its own code, running out of memory ERROR_NOT_ENOUGH_MEMORY, anything else
// ERROR_INTERNAL_ERROR. Call it only inside a catch block; it never raises. It serves the walls
// that no exception may pass: the exported functions and the start procedure of a thread.
inline std::uint32_t caughtExceptionCode() noexcept {
    constexpr std::uint32_t kNotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY
    constexpr std::uint32_t kInternalError = 1359;  // ERROR_INTERNAL_ERROR
    try {
        throw;
    } catch (const Exception& error) {
        return error.getCode();
    } catch (const std::bad_alloc&) {
        return kNotEnoughMemory;
    } catch (...) {
        return kInternalError;
    }
}
