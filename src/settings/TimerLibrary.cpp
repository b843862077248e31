#include "settings/TimerLibrary.h"

#include <mmsystem.h>

#include <type_traits>

#include "export/common/basicdll.h"
#include "net/Exception.h"
#include "os/LazySingleton.h"

namespace {

LazySingleton<TimerLibrary> theLibrary;

UINT WINAPI beginPeriod(UINT period) {
    const TimerLibrary* library = TimerLibrary::getInstance();
    if (library == nullptr || library->timeBeginPeriod == nullptr) return TIMERR_NOCANDO;
    return library->timeBeginPeriod(period);
}

UINT WINAPI endPeriod(UINT period) {
    const TimerLibrary* library = TimerLibrary::getInstance();
    if (library == nullptr || library->timeEndPeriod == nullptr) return TIMERR_NOCANDO;
    return library->timeEndPeriod(period);
}

}  // namespace

// Each entry has the type of the function it holds, as the SDK declares it (MMRESULT is UINT).
static_assert(std::is_same<decltype(&::timeBeginPeriod), decltype(TimerLibrary::timeBeginPeriod)>::value,
              "timeBeginPeriod has the wrong type");
static_assert(std::is_same<decltype(&::timeEndPeriod), decltype(TimerLibrary::timeEndPeriod)>::value,
              "timeEndPeriod has the wrong type");

const TimerLibrary* TimerLibrary::getInstance() { return theLibrary.get(); }

SystemClock::Calls TimerLibrary::clockCalls() {
    SystemClock::Calls calls = SystemClock::kernelCalls();
    calls.timeBeginPeriod = &beginPeriod;
    calls.timeEndPeriod = &endPeriod;
    return calls;
}

// A library that cannot be bound leaves both entries null and no binding: the lazy singleton
// keeps no half-made table, and a system without the library keeps waiting at its tick.
TimerLibrary::TimerLibrary() {
    try {
        auto library = std::make_unique<BasicDll<DefaultDllHandler>>("winmm.dll", DefaultDllHandler());
        const auto begin = library->getProcAddressAs<decltype(timeBeginPeriod)>("timeBeginPeriod");
        const auto end = library->getProcAddressAs<decltype(timeEndPeriod)>("timeEndPeriod");
        timeBeginPeriod = begin;
        timeEndPeriod = end;
        library_ = std::move(library);
    } catch (const Exception&) {
        timeBeginPeriod = nullptr;
        timeEndPeriod = nullptr;
    }
}

TimerLibrary::~TimerLibrary() = default;
