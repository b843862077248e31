#include "ConsoleCodePage.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

// The code page to put back, 0 when there is none; the control handler's thread reads it.
std::atomic<UINT> savedCodePage{0};

BOOL WINAPI restoreOnExit(DWORD) {
    ConsoleCodePage::restore();
    return FALSE;  // the default handling goes on and ends the process
}

}  // namespace

ConsoleCodePage::ConsoleCodePage() {
    const UINT current = ::GetConsoleOutputCP();  // 0 without a console
    if (current == 0 || current == CP_UTF8) return;
    if (!::SetConsoleOutputCP(CP_UTF8)) return;  // the output is still written, in the old page
    savedCodePage = current;
    ::SetConsoleCtrlHandler(&restoreOnExit, TRUE);
}

ConsoleCodePage::~ConsoleCodePage() {
    restore();
    ::SetConsoleCtrlHandler(&restoreOnExit, FALSE);
}

void ConsoleCodePage::restore() noexcept {
    const UINT saved = savedCodePage.exchange(0);
    if (saved == 0) return;
    // What was written in UTF-8 must reach the console before the code page changes back.
    std::fflush(nullptr);
    ::SetConsoleOutputCP(saved);
}
