#pragma once
// The binding of the multimedia timer's period calls, loaded at run time like the socket
// library, and only on a system whose clock needs them. The plug-in does not link winmm.dll: an
// import would load it into the host process at every start, looked for in the host program's
// folder first (it is no known DLL), while only systems before Windows 10 1803, which have no
// high-resolution waitable timer, use it.

#include <windows.h>

#include <memory>

#include "export/common/DefaultDllHandler.h"
#include "os/SystemClock.h"

template <class Handler>
class BasicDll;

// The process's table of timeBeginPeriod and timeEndPeriod of "winmm.dll" in the system folder
// (never one of another folder that bears the name). Created on first use and kept, with the
// library loaded, until the process ends.
class TimerLibrary {
public:
    // The table, created on the first call; its entries are null when the library or one of the
    // two functions cannot be found (the clock then waits at the system's tick).
    static const TimerLibrary* getInstance();

    // The calls of a run's clock: the kernel's, and a period pair that takes this table on its
    // first call, so that a clock with a high-resolution timer never loads the library. Without
    // the table's functions the pair refuses (TIMERR_NOCANDO).
    static SystemClock::Calls clockCalls();

    ~TimerLibrary();
    TimerLibrary(const TimerLibrary&) = delete;
    TimerLibrary& operator=(const TimerLibrary&) = delete;

    UINT(WINAPI* timeBeginPeriod)(UINT period) = nullptr;
    UINT(WINAPI* timeEndPeriod)(UINT period) = nullptr;

    // Loads "winmm.dll" from the system folder and looks up the two functions; for the lazy
    // singleton, which constructs it on first use.
    TimerLibrary();

private:
    std::unique_ptr<BasicDll<DefaultDllHandler>> library_;
};
