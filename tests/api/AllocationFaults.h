#pragma once
// A switch that makes chosen allocations of this test executable fail with std::bad_alloc (or,
// for the nothrow forms, return null). The executable replaces the global operator new for it;
// unarmed, every allocation goes through to the heap as usual.

#include <cstdint>
#include <initializer_list>

namespace allocationFaults {

// The `count`-th allocation made from now on by the calling thread fails (1: the next one).
// Allocations of other threads are not counted.
void failOnThisThread(std::uint32_t count);
// The same, and every later allocation of the calling thread fails too until disarm(): the
// thread has run out of memory for good.
void failFromOnThisThread(std::uint32_t count);
// The next allocation made by any thread other than the calling thread and the threads whose
// Win32 ids are listed fails.
void failOnOtherThread(std::initializer_list<std::uint32_t> sparedThreadIds);
// Disarms both; returns how many allocations failed since the last call.
std::uint32_t disarm();

}  // namespace allocationFaults
