#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "os/OwnedHandle.h"
#include "os/ProcAddress.h"
#include "os/SystemClock.h"
#include "settings/TimerLibrary.h"

namespace {

constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr UINT kPeriodRefused = 97;            // TIMERR_NOCANDO

// The system as the fake calls below show it to a clock, and what the clock asked of it. The
// counter runs at 10 MHz, so one count is one 100 ns unit of a timer's due time.
struct FakeSystem {
    bool highResolutionFails = false;
    bool plainTimerFails = false;
    bool setFails = false;
    UINT beginResult = 0;
    // Counts by which the first timer wait ends short of its due time (later ones end on time).
    LONGLONG firstWaitShortBy = 0;

    LONGLONG counter = 5000000000;  // not 0: the clock's time starts at its own construction
    LONGLONG frequency = 10000000;
    struct Creation {
        bool attributes;
        bool name;
        DWORD flags;
        DWORD access;
    };
    std::vector<Creation> creations;
    std::vector<OwnedHandle> timers;  // the handles handed out, real events so that they close
    std::vector<UINT> begun;
    std::vector<UINT> ended;
    std::vector<LONGLONG> dues;
    std::vector<DWORD> waits;  // the time-out of each wait on the handed-out timer
    std::vector<DWORD> sleeps;
    LONGLONG pendingDue = 0;
};

FakeSystem* theFake = nullptr;

BOOL WINAPI fakeCounter(LARGE_INTEGER* count) {
    count->QuadPart = theFake->counter;
    return TRUE;
}

BOOL WINAPI fakeFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = theFake->frequency;
    return TRUE;
}

HANDLE WINAPI fakeCreateTimer(LPSECURITY_ATTRIBUTES attributes, LPCWSTR name, DWORD flags, DWORD access) {
    theFake->creations.push_back({attributes != nullptr, name != nullptr, flags, access});
    const bool fails = (flags & kHighResolution) != 0 ? theFake->highResolutionFails : theFake->plainTimerFails;
    if (fails) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    theFake->timers.emplace_back(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    return theFake->timers.back().get();
}

BOOL WINAPI fakeSetTimer(HANDLE, const LARGE_INTEGER* due, LONG period, PTIMERAPCROUTINE routine, LPVOID, BOOL) {
    EXPECT_EQ(period, 0) << "a timer signalled once";
    EXPECT_EQ(routine, nullptr);
    theFake->dues.push_back(due->QuadPart);
    theFake->pendingDue = due->QuadPart;
    return theFake->setFails ? FALSE : TRUE;
}

DWORD WINAPI fakeWait(HANDLE handle, DWORD milliseconds) {
    EXPECT_FALSE(theFake->timers.empty());
    if (!theFake->timers.empty()) {
        EXPECT_EQ(handle, theFake->timers.back().get()) << "waits on the clock's timer";
    }
    theFake->waits.push_back(milliseconds);
    const LONGLONG shortBy = theFake->waits.size() == 1 ? theFake->firstWaitShortBy : 0;
    theFake->counter += -theFake->pendingDue - shortBy;
    return WAIT_OBJECT_0;
}

VOID WINAPI fakeSleep(DWORD milliseconds) {
    theFake->sleeps.push_back(milliseconds);
    theFake->counter += LONGLONG{milliseconds} * 10000;
}

UINT WINAPI fakeBegin(UINT period) {
    theFake->begun.push_back(period);
    return theFake->beginResult;
}

UINT WINAPI fakeEnd(UINT period) {
    theFake->ended.push_back(period);
    return 0;
}

// The fake's calls, the period pair among them unless `withPeriod` is false.
SystemClock::Calls fakeCalls(bool withPeriod = true) {
    SystemClock::Calls calls{};
    calls.queryPerformanceCounter = &fakeCounter;
    calls.queryPerformanceFrequency = &fakeFrequency;
    calls.createWaitableTimerExW = &fakeCreateTimer;
    calls.setWaitableTimer = &fakeSetTimer;
    calls.waitForSingleObject = &fakeWait;
    calls.sleep = &fakeSleep;
    if (withPeriod) {
        calls.timeBeginPeriod = &fakeBegin;
        calls.timeEndPeriod = &fakeEnd;
    }
    return calls;
}

// Puts a fake in place for the life of a test's scope.
class UsingFake {
public:
    explicit UsingFake(FakeSystem& fake) { theFake = &fake; }
    ~UsingFake() { theFake = nullptr; }
    UsingFake(const UsingFake&) = delete;
    UsingFake& operator=(const UsingFake&) = delete;
};

const char* nameOf(SystemClock::Wait wait) {
    switch (wait) {
    case SystemClock::Wait::kHighResolutionTimer:
        return "high-resolution timer";
    case SystemClock::Wait::kMillisecondTimer:
        return "timer at 1 ms";
    case SystemClock::Wait::kMillisecondSleep:
        return "Sleep at 1 ms";
    case SystemClock::Wait::kTickTimer:
        return "timer at the tick";
    case SystemClock::Wait::kTickSleep:
        return "Sleep at the tick";
    }
    return "?";
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(SystemClock, TheCallsThatFailChooseTheWait) {
    const struct {
        const char* why;
        bool highResolutionFails;
        bool withPeriod;
        UINT beginResult;
        bool plainTimerFails;
        SystemClock::Wait wait;
        std::vector<DWORD> flags;  // of each timer asked for, in order
        std::vector<UINT> begun;
        std::vector<UINT> endedWithTheClock;
    } cases[] = {
        {"Windows 10 1803 and later: the high-resolution timer, no period", false, true, 0, false,
         SystemClock::Wait::kHighResolutionTimer, {kHighResolution}, {}, {}},
        {"before 1803: the period lowered to 1 ms for the clock's life, a plain timer", true, true, 0, false,
         SystemClock::Wait::kMillisecondTimer, {kHighResolution, 0}, {1}, {1}},
        {"the period lowered, no timer to be had: Sleep", true, true, 0, true, SystemClock::Wait::kMillisecondSleep,
         {kHighResolution, 0}, {1}, {1}},
        {"the period refused: a plain timer at the tick, no period to give back", true, true, kPeriodRefused, false,
         SystemClock::Wait::kTickTimer, {kHighResolution, 0}, {1}, {}},
        {"the period refused and no timer: Sleep at the tick", true, true, kPeriodRefused, true,
         SystemClock::Wait::kTickSleep, {kHighResolution, 0}, {1}, {}},
        {"no period pair bound: the tick", true, false, 0, false, SystemClock::Wait::kTickTimer, {kHighResolution, 0},
         {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FakeSystem fake;
        const UsingFake using_(fake);
        fake.highResolutionFails = c.highResolutionFails;
        fake.beginResult = c.beginResult;
        fake.plainTimerFails = c.plainTimerFails;
        {
            const SystemClock clock(fakeCalls(c.withPeriod));
            EXPECT_STREQ(nameOf(clock.waitUsed()), nameOf(c.wait));
            EXPECT_EQ(fake.begun, c.begun);
            EXPECT_TRUE(fake.ended.empty()) << "the period is held while the clock lives";
        }
        EXPECT_EQ(fake.ended, c.endedWithTheClock);
        std::vector<DWORD> flags;
        for (const FakeSystem::Creation& creation : fake.creations) {
            flags.push_back(creation.flags);
            EXPECT_FALSE(creation.attributes) << "default security, not inherited";
            EXPECT_FALSE(creation.name) << "a timer of the clock's own";
            EXPECT_EQ(creation.access, static_cast<DWORD>(TIMER_ALL_ACCESS));
        }
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(SystemClock, EachWayWaitsUntilTheTimeAskedAndNoLonger) {
    const struct {
        const char* why;
        bool highResolutionFails;
        bool plainTimerFails;
        bool setFails;
        LONGLONG firstWaitShortBy;
        std::uint64_t aheadMicros;  // how far ahead of the clock's time the wait ends
        std::vector<LONGLONG> dues;
        std::vector<DWORD> sleeps;
    } cases[] = {
        {"the high-resolution timer: one wait, relative, in 100 ns units", false, false, false, 0, 2500, {-25000}, {}},
        {"a plain timer: the same wait", true, false, false, 0, 2500, {-25000}, {}},
        {"no timer: Sleep, rounded up to whole milliseconds", true, true, false, 0, 2500, {}, {3}},
        {"a timer that cannot be set: Sleep for that wait", false, false, true, 0, 2500, {-25000}, {3}},
        {"a wait that ends 1 ms early: another for the rest", false, false, false, 10000, 2500, {-25000, -10000}, {}},
        {"a time already passed: no wait at all", false, false, false, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FakeSystem fake;
        const UsingFake using_(fake);
        fake.highResolutionFails = c.highResolutionFails;
        fake.plainTimerFails = c.plainTimerFails;
        fake.setFails = c.setFails;
        fake.firstWaitShortBy = c.firstWaitShortBy;
        SystemClock clock(fakeCalls());
        fake.counter += 1234;  // the clock's time is then 123 us (123.4, rounded down)
        const std::uint64_t until = clock.nowMicros() + c.aheadMicros;
        clock.sleepUntil(until);
        EXPECT_GE(clock.nowMicros(), until);
        EXPECT_EQ(fake.dues, c.dues);
        EXPECT_EQ(fake.sleeps, c.sleeps);
        for (const DWORD timeout : fake.waits) EXPECT_EQ(timeout, INFINITE) << "a set timer always ends its wait";
        const bool timerWaits = !c.setFails && !c.dues.empty();
        EXPECT_EQ(fake.waits.size(), timerWaits ? c.dues.size() : 0u);
    }
}

TEST(SystemClock, MicrosecondsFromTheCounterWithoutOverflow) {
    const struct {
        const char* why;
        LONGLONG frequency;
        LONGLONG counted;  // since the clock was made
        std::uint64_t micros;
    } cases[] = {
        {"10 MHz", 10000000, 12345678, 1234567},
        {"a counter of an odd frequency, after a year", 3579545, 3579545LL * 86400 * 365, 31536000000000},
        {"2.5 GHz after 58 years: whole seconds first", 2500000000LL, 1LL << 62, 1844674407370955},
        {"the counter's end at 1 GHz", 1000000000LL, 0x7FFFFFFFFFFFFFFFLL - 5, 9223372036854775},
        {"below one microsecond a count: rounded down", 3, 1, 333333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        FakeSystem fake;
        const UsingFake using_(fake);
        fake.frequency = c.frequency;
        fake.counter = 5;
        SystemClock clock(fakeCalls());
        EXPECT_EQ(clock.nowMicros(), 0u) << "the clock starts at 0";
        fake.counter += c.counted;
        EXPECT_EQ(clock.nowMicros(), c.micros);
    }
}

// The real system's clock, as the plug-in's runs make it.
TEST(SystemClock, TheSystemsClockWaitsTheWayTheSystemAllows) {
    SystemClock clock(TimerLibrary::clockCalls());
    // What the system gives when asked the same way by the test itself.
    const OwnedHandle probe(::CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS));
    UINT(WINAPI* const begin)(UINT) = TimerLibrary::getInstance()->timeBeginPeriod;
    ASSERT_NE(begin, nullptr) << "winmm.dll's period calls are found";
    std::cout << "this system's clock waits with: " << nameOf(clock.waitUsed()) << std::endl;
    EXPECT_STREQ(nameOf(clock.waitUsed()),
                 nameOf(probe ? SystemClock::Wait::kHighResolutionTimer : SystemClock::Wait::kMillisecondTimer));

    std::uint64_t last = clock.nowMicros();
    for (int read = 0; read < 10000; ++read) {
        const std::uint64_t now = clock.nowMicros();
        ASSERT_GE(now, last) << "never goes back";
        last = now;
    }
    for (const std::uint64_t ahead : {std::uint64_t{0}, std::uint64_t{300}, std::uint64_t{3000}}) {
        SCOPED_TRACE(ahead);
        LARGE_INTEGER before;
        LARGE_INTEGER after;
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        ::QueryPerformanceCounter(&before);
        const std::uint64_t until = clock.nowMicros() + ahead;
        clock.sleepUntil(until);
        ::QueryPerformanceCounter(&after);
        EXPECT_GE(clock.nowMicros(), until);
        // Measured apart from the clock: the time asked has really passed.
        const double passedMicros = static_cast<double>(after.QuadPart - before.QuadPart) * 1e6 /
                                    static_cast<double>(frequency.QuadPart);
        EXPECT_GE(passedMicros + 1, static_cast<double>(ahead));
    }
}

TEST(TimerLibrary, ThePeriodPairIsWinmmsInTheSystemFolder) {
    const TimerLibrary* library = TimerLibrary::getInstance();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(TimerLibrary::getInstance(), library) << "one table for the process";
    HMODULE winmm = ::GetModuleHandleA("winmm.dll");
    ASSERT_NE(winmm, nullptr) << "the table keeps the library loaded";
    char path[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    const DWORD pathLength = ::GetModuleFileNameA(winmm, path, MAX_PATH);
    const UINT folderLength = ::GetSystemDirectoryA(folder, MAX_PATH);
    ASSERT_GT(pathLength, 0u);
    ASSERT_GT(folderLength, 0u);
    EXPECT_EQ(lower(std::string(path, pathLength)), lower(std::string(folder, folderLength) + "\\winmm.dll"));
    using Period = UINT(WINAPI*)(UINT);
    EXPECT_EQ(library->timeBeginPeriod, getProcAddressAs<Period>(winmm, "timeBeginPeriod"));
    EXPECT_EQ(library->timeEndPeriod, getProcAddressAs<Period>(winmm, "timeEndPeriod"));

    // The clock's pair goes through the table: a matched begin and end of 1 ms succeed.
    const SystemClock::Calls calls = TimerLibrary::clockCalls();
    ASSERT_NE(calls.timeBeginPeriod, nullptr);
    ASSERT_NE(calls.timeEndPeriod, nullptr);
    EXPECT_EQ(calls.timeBeginPeriod(1), 0u);
    EXPECT_EQ(calls.timeEndPeriod(1), 0u);
    EXPECT_EQ(calls.queryPerformanceCounter, &::QueryPerformanceCounter) << "and the kernel's calls";
    EXPECT_EQ(calls.createWaitableTimerExW, &::CreateWaitableTimerExW);
}

}  // namespace
