// How evenly a run's queries leave on this system (not a test): for each way the clock can wait
// here, and for the former sleep loop of whole milliseconds, the sends of one second at a few
// rates, timed on the performance counter.
//     wine64 build/win/tests/cvnt_pacing_figure.exe
// Prints per way and rate: the sends, the average rate, the smallest gap (in gaps of 1/rate),
// the share of gaps shorter than half a gap and the largest burst (sends less than a quarter
// of a gap apart).

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "discovery/SendPacer.h"
#include "os/SystemClock.h"
#include "settings/TimerLibrary.h"

namespace {

// A system before Windows 10 1803: the high-resolution flag is refused.
HANDLE WINAPI refuseHighResolution(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD access) {
    if ((flags & 0x00000002) != 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return ::CreateWaitableTimerExW(attributes, name, flags, access);
}

// No timer at all: the clock waits with Sleep.
HANDLE WINAPI refuseEveryTimer(LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD, DWORD) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// The wait a run made before the clock seam: Sleep in whole milliseconds, at least one while
// short of the time, towards each query's time on a grid from the start.
class FormerSleepLoop : public MonotonicClock {
public:
    FormerSleepLoop() : clock_(SystemClock::kernelCalls()) {}
    std::uint64_t nowMicros() override { return clock_.nowMicros(); }
    void sleepUntil(std::uint64_t micros) override {
        for (std::uint64_t now = nowMicros(); now < micros; now = nowMicros()) {
            ::Sleep(static_cast<DWORD>(std::max<std::uint64_t>((micros - now) / 1000, 1)));
        }
    }

private:
    SystemClock clock_;
};

void measure(const char* way, MonotonicClock& clock, std::uint32_t rate, bool paced) {
    const std::uint64_t sends = rate;  // one second's worth after the first
    std::vector<std::uint64_t> times;
    times.reserve(sends + 1);
    SendPacer pacer(clock, rate);
    const std::uint64_t start = clock.nowMicros();
    for (std::uint64_t send = 0; send <= sends; ++send) {
        if (paced) {
            pacer.waitTurn();
        } else {
            clock.sleepUntil(start + send * 1000000 / rate);
        }
        times.push_back(clock.nowMicros());
    }
    const double gap = 1e6 / rate;
    double smallest = 1e18;
    std::size_t short_ = 0;
    std::size_t burst = 1;
    std::size_t largestBurst = 1;
    for (std::size_t at = 1; at < times.size(); ++at) {
        const double apart = static_cast<double>(times[at] - times[at - 1]);
        smallest = std::min(smallest, apart);
        if (apart < 0.5 * gap) ++short_;
        burst = apart < 0.25 * gap ? burst + 1 : 1;
        largestBurst = std::max(largestBurst, burst);
    }
    const double span = static_cast<double>(times.back() - times.front());
    std::printf("%-34s %6u %6zu %10.1f %9.2f %9.1f %% %7zu\n", way, rate, times.size(),
                static_cast<double>(times.size() - 1) * 1e6 / span, smallest / gap,
                100.0 * static_cast<double>(short_) / static_cast<double>(times.size() - 1), largestBurst);
}

const char* nameOf(SystemClock::Wait wait) {
    switch (wait) {
    case SystemClock::Wait::kHighResolutionTimer:
        return "high-resolution timer";
    case SystemClock::Wait::kMillisecondTimer:
        return "timer at a 1 ms period";
    case SystemClock::Wait::kMillisecondSleep:
        return "Sleep at a 1 ms period";
    case SystemClock::Wait::kTickTimer:
        return "timer at the tick";
    case SystemClock::Wait::kTickSleep:
        return "Sleep at the tick";
    }
    return "?";
}

}  // namespace

int main() {
    const std::uint32_t rates[] = {500, 2000, 8000};
    std::printf("%-34s %6s %6s %10s %9s %11s %7s\n", "wait", "rate", "sends", "avg rate", "min gap", "gaps<0.5", "burst");
    SystemClock::Calls before1803 = TimerLibrary::clockCalls();
    before1803.createWaitableTimerExW = &refuseHighResolution;
    SystemClock::Calls noTimer = TimerLibrary::clockCalls();
    noTimer.createWaitableTimerExW = &refuseEveryTimer;
    const SystemClock::Calls ways[] = {TimerLibrary::clockCalls(), before1803, noTimer};
    for (const SystemClock::Calls& calls : ways) {
        SystemClock clock(calls);
        for (const std::uint32_t rate : rates) measure(nameOf(clock.waitUsed()), clock, rate, true);
    }
    FormerSleepLoop former;
    for (const std::uint32_t rate : rates) measure("former Sleep loop (whole ms)", former, rate, false);
    return 0;
}
