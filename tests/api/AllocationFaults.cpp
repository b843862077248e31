/*
 * Replaces the global allocation operators with ones that ask shouldFail before they go to malloc.
 * A test arms one of two switches, makes the call under test and then disarms. The countdown is
 * thread-local and needs no synchronisation, while the switch for other threads is shared and
 * therefore atomic. Both add to one failure count, which disarm hands back.
 */
#include "api/AllocationFaults.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr int kMostSpared = 8;

// Per-thread countdown; 0 is unarmed.
thread_local std::uint32_t countdown = 0;
// Whether the countdown, once run out, stays at its last step (every allocation fails).
thread_local bool forGood = false;

// Shared by all threads; the ids in spared count only while otherArmed is set.
std::atomic<bool> otherArmed(false);
std::atomic<std::uint32_t> spared[kMostSpared];
std::atomic<std::uint32_t> failed(0);

bool isSpared(std::uint32_t id) {
    for (const std::atomic<std::uint32_t>& entry : spared) {
        if (entry.load() == id) return true;
    }
    return false;
}

// Whether this allocation is the one to fail; disarms the switch that fires.
bool shouldFail() {
    if (countdown != 0 && --countdown == 0) {
        // The next allocation counts down to 0 again and fails too. Without this the countdown
        // stays at 0, which is unarmed.
        if (forGood) countdown = 1;
        failed.fetch_add(1);
        return true;
    }
    if (otherArmed.load(std::memory_order_acquire) && !isSpared(::GetCurrentThreadId())) {
        bool expected = true;
        // Several threads may get here at once; the exchange lets just one of them fail.
        if (otherArmed.compare_exchange_strong(expected, false)) {
            failed.fetch_add(1);
            return true;
        }
    }
    return false;
}

void* allocate(std::size_t size) {
    if (shouldFail()) return nullptr;
    // malloc(0) may return null, which allocateOrThrow would take for a failure.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
    void* memory = allocate(size);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

namespace allocationFaults {

void failOnThisThread(std::uint32_t count) {
    forGood = false;
    countdown = count;
}

void failFromOnThisThread(std::uint32_t count) {
    forGood = true;
    countdown = count;
}

void failOnOtherThread(std::initializer_list<std::uint32_t> sparedThreadIds) {
    int index = 0;
    // The arming thread takes the first entry, so its own allocations pass.
    spared[index++].store(::GetCurrentThreadId());
    for (const std::uint32_t id : sparedThreadIds) {
        if (index < kMostSpared) spared[index++].store(id);
    }
    while (index < kMostSpared) spared[index++].store(0);
    // Stored last, with release: a thread that sees the switch armed through the acquire load also
    // sees the ids above.
    otherArmed.store(true, std::memory_order_release);
}

std::uint32_t disarm() {
    countdown = 0;
    forGood = false;
    otherArmed.store(false);
    return failed.exchange(0);
}

}  // namespace allocationFaults

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
