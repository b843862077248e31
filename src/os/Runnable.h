#pragma once

#include <cstdint>

// Work that a Thread runs; run() returns the thread's exit code.
class Runnable {
public:
    virtual ~Runnable() = default;
    virtual std::uint32_t run() = 0;
};
