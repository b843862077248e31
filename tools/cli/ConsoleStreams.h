#pragma once

#include <windows.h>

#include <memory>
#include <streambuf>

#include "ConsoleWriter.h"

// For its life, std::cout and std::cerr write through a ConsoleWriter where standard output or
// standard error is a console (GetConsoleMode succeeds only for one): UTF-16 with WriteConsoleW,
// whole lines at a time. Redirected to a file, a pipe or NUL they stay the C runtime's streams,
// of UTF-8 bytes. main makes the one object before anything is written; at its end the streams
// get their own buffers back and a line still held is written.
class ConsoleStreams {
public:
    ConsoleStreams();
    // For tests: the two standard handles taken for consoles or not, whatever they are.
    ConsoleStreams(bool outputIsConsole, bool errorIsConsole);
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

    // The writer of standard error while it is a console, else null; for any thread.
    static ConsoleWriter* errorConsole() noexcept;
    // Whether a standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) is a console:
    // GetConsoleMode succeeds only for a console handle. _isatty is not enough: it is true for
    // every character device, NUL and printers too.
    static bool isConsole(DWORD standardHandle) noexcept;

private:
    std::unique_ptr<ConsoleWriter> output_;
    std::unique_ptr<ConsoleWriter> error_;
    std::streambuf* previousOutput_ = nullptr;
    std::streambuf* previousError_ = nullptr;
};
