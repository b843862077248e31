#pragma once

#include <windows.h>

#include <cstdint>

#include "os/MonotonicClock.h"
#include "os/OwnedHandle.h"

// The system's monotonic clock: the performance counter, and waits that end close to the time
// asked. Sleep and a plain waitable timer end on the system's tick, up to 15.6 ms late on
// Windows (Sleep(1) takes about 1.1 ms under Wine): a run paced with them sends its queries in
// bursts, one tick's worth at a time. So the clock waits, in the first way the system allows:
//   1. on a high-resolution waitable timer (CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, Windows 10
//      1803 and later);
//   2. with the multimedia timer's period lowered to 1 ms (timeBeginPeriod(1), held for the
//      clock's life and given back by its destructor), on a plain waitable timer, or with Sleep
//      where no timer can be made;
//   3. at the system's tick, on a plain waitable timer or with Sleep.
// Before Windows 10 2004 a lowered period holds for the whole system, since then for this
// process only: a clock lives for one run and no longer. Not thread-safe: one thread waits on it.
class SystemClock : public MonotonicClock {
public:
    // The system calls the clock makes, replaceable as a whole so that a test can make the calls
    // fail that fail on older systems (Wine shows only one way). The period pair belongs to
    // winmm.dll, which this layer does not bind: null entries mean no period can be set.
    struct Calls {
        BOOL(WINAPI* queryPerformanceCounter)(LARGE_INTEGER* count);
        BOOL(WINAPI* queryPerformanceFrequency)(LARGE_INTEGER* frequency);
        HANDLE(WINAPI* createWaitableTimerExW)(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags,
                                               DWORD access);
        BOOL(WINAPI* setWaitableTimer)(HANDLE timer, const LARGE_INTEGER* due, LONG period,
                                       PTIMERAPCROUTINE routine, LPVOID argument, BOOL resume);
        DWORD(WINAPI* waitForSingleObject)(HANDLE handle, DWORD milliseconds);
        VOID(WINAPI* sleep)(DWORD milliseconds);
        UINT(WINAPI* timeBeginPeriod)(UINT period);
        UINT(WINAPI* timeEndPeriod)(UINT period);
    };

    // How the clock's waits are made, in the order tried.
    enum class Wait {
        kHighResolutionTimer,
        kMillisecondTimer,  // timeBeginPeriod(1) held
        kMillisecondSleep,  // timeBeginPeriod(1) held, no timer could be made
        kTickTimer,
        kTickSleep,         // no timer could be made
    };

    // The kernel's calls, without a period pair (the plug-in's runs add winmm's: TimerLibrary).
    static Calls kernelCalls();

    // Chooses its way of waiting at once (see above); its time starts at 0 here.
    explicit SystemClock(const Calls& calls);
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    std::uint64_t nowMicros() override;
    // Waits, again as long as the clock is still short of `micros`: a wait that ends early (or a
    // timer that cannot be set) never cuts a pacing turn short. A timer that fails to be set or
    // waited on gives way to Sleep for that wait: the clock never raises.
    void sleepUntil(std::uint64_t micros) override;

    Wait waitUsed() const { return wait_; }

private:
    std::uint64_t counter() const;
    bool waitOnTimer(std::uint64_t micros);

    Calls calls_;
    std::uint64_t frequency_;
    std::uint64_t start_;
    OwnedHandle timer_;
    bool periodHeld_;
    Wait wait_;
};
