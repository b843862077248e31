#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Platform.h"

// The program's console on Windows: the live line on standard error, Ctrl-C and Ctrl-Break,
// the end of the process on an interrupt, and standard output's mode and width. Its parts:
// ConsoleStreams (std::cout and std::cerr through a ConsoleWriter where they are consoles),
// ConsoleWriter (whole lines of UTF-16 and the live line) and ImmediateExit (the end that takes
// no lock). The functions are those of Platform of the same names.
namespace windowsConsole {

std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label);
std::unique_ptr<StopRequest> watchForStop();
std::unique_ptr<InterruptHandler> handleInterrupts(std::function<void()> onPress);
[[noreturn]] void endProcess(int status, const char* lastLine);
void useBinaryOutput();
bool outputIsConsole();
std::size_t outputWidth();

// What the system calls, on a thread that it starts, for a Ctrl-C or Ctrl-Break while a handler
// of watchForStop or handleInterrupts is active. Public for the tests, which press the keys by
// calling it on threads of their own.
BOOL WINAPI onControl(DWORD type);

}  // namespace windowsConsole
