#pragma once

#include <windows.h>

// The end of the process at once, from any thread, also while another thread is blocked in a
// write (a pipe that nobody reads, a console that is paused or whose terminal does not read)
// and holds the locks of the C runtime's streams or of the console's writer: it takes no lock,
// flushes no stream and allocates nothing. The last line goes straight to standard error's
// handle, WriteConsoleW on a console (through ConsoleWriter's write function) and WriteFile
// otherwise, from a thread of its own that is given up after kWriteBoundMs: a write to that
// handle may block too, since the blocked writer's write is queued before it. Then
// TerminateProcess, so that no library detach or static destructor runs while the plug-in's
// threads are killed.
class ImmediateExit {
public:
    // WriteFile's and TerminateProcess's signatures. Replaceable for tests.
    using WriteFileFunction = BOOL(WINAPI*)(HANDLE file, LPCVOID bytes, DWORD length, LPDWORD written,
                                            LPOVERLAPPED overlapped);
    using TerminateFunction = BOOL(WINAPI*)(HANDLE process, UINT status);

    // How long the last line may take before the process ends without it.
    static constexpr DWORD kWriteBoundMs = 1000;
    // The longest last line written whole.
    static constexpr unsigned kLongestLine = 200;

    // Writes `line` (ASCII text ending in "\n") on standard error and ends the process with
    // `status`. On a console the line starts in the first column and blanks the live line; the
    // console's writer writes nothing after it. A second call, on another thread, waits for the
    // first to end the process.
    [[noreturn]] static void now(int status, const char* line) noexcept;
    // Whether now() has begun.
    static bool ending() noexcept;

    // For tests. Each replacement also makes the next now() a first call again.
    static WriteFileFunction replaceWriteFileFunction(WriteFileFunction function);
    static TerminateFunction replaceTerminateFunction(TerminateFunction function);
};
