#include "os/SystemClock.h"

#include <limits>

// Windows 10 1803's flag, which mingw-w64's headers do not define yet (the SDK's value).
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// timeBeginPeriod's and timeEndPeriod's success (TIMERR_NOERROR of mmsystem.h).
constexpr UINT kPeriodSet = 0;
constexpr UINT kOneMillisecond = 1;

// Rounded up, so that one Sleep reaches the time asked; below INFINITE, which would never end.
DWORD sleepMilliseconds(std::uint64_t micros) {
    const std::uint64_t milliseconds = micros / 1000 + (micros % 1000 != 0 ? 1 : 0);
    constexpr std::uint64_t kLongest = INFINITE - 1;
    return static_cast<DWORD>(milliseconds < kLongest ? milliseconds : kLongest);
}

}  // namespace

SystemClock::Calls SystemClock::kernelCalls() {
    Calls calls{};
    calls.queryPerformanceCounter = &::QueryPerformanceCounter;
    calls.queryPerformanceFrequency = &::QueryPerformanceFrequency;
    calls.createWaitableTimerExW = &::CreateWaitableTimerExW;
    calls.setWaitableTimer = &::SetWaitableTimer;
    calls.waitForSingleObject = &::WaitForSingleObject;
    calls.sleep = &::Sleep;
    return calls;
}

SystemClock::SystemClock(const Calls& calls)
    : calls_(calls), frequency_(1), start_(0), periodHeld_(false), wait_(Wait::kTickSleep) {
    // Both succeed from Windows XP on, with a frequency fixed at boot.
    LARGE_INTEGER frequency;
    if (calls_.queryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        frequency_ = static_cast<std::uint64_t>(frequency.QuadPart);
    }
    start_ = counter();

    // An unnamed timer with no attributes: its handle is not inherited by child processes. Auto
    // reset, so each wait consumes the timer's signal.
    timer_.reset(calls_.createWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                               TIMER_ALL_ACCESS));
    if (timer_) {
        wait_ = Wait::kHighResolutionTimer;
        return;
    }
    // Systems before Windows 10 1803 refuse the flag; any failure leads here.
    periodHeld_ = calls_.timeBeginPeriod != nullptr && calls_.timeEndPeriod != nullptr &&
                  calls_.timeBeginPeriod(kOneMillisecond) == kPeriodSet;
    timer_.reset(calls_.createWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
    if (periodHeld_) {
        wait_ = timer_ ? Wait::kMillisecondTimer : Wait::kMillisecondSleep;
    } else {
        wait_ = timer_ ? Wait::kTickTimer : Wait::kTickSleep;
    }
}

// Every timeBeginPeriod is matched by a timeEndPeriod of the same period.
SystemClock::~SystemClock() {
    if (periodHeld_) calls_.timeEndPeriod(kOneMillisecond);
}

std::uint64_t SystemClock::counter() const {
    LARGE_INTEGER count;
    calls_.queryPerformanceCounter(&count);
    return static_cast<std::uint64_t>(count.QuadPart);
}

// Whole seconds first, so that a counter of years at a GHz frequency does not overflow.
std::uint64_t SystemClock::nowMicros() {
    const std::uint64_t since = counter() - start_;
    return since / frequency_ * 1000000 + since % frequency_ * 1000000 / frequency_;
}

void SystemClock::sleepUntil(std::uint64_t micros) {
    for (std::uint64_t now = nowMicros(); now < micros; now = nowMicros()) {
        const std::uint64_t remaining = micros - now;
        if (!waitOnTimer(remaining)) calls_.sleep(sleepMilliseconds(remaining));
    }
}

// A negative due time is relative, in 100 ns units (SetWaitableTimer).
bool SystemClock::waitOnTimer(std::uint64_t remainingMicros) {
    if (!timer_) return false;
    constexpr std::uint64_t kLongest = static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()) / 10;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(remainingMicros < kLongest ? remainingMicros * 10 : kLongest * 10);
    if (!calls_.setWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE)) return false;
    return calls_.waitForSingleObject(timer_.get(), INFINITE) == WAIT_OBJECT_0;
}
