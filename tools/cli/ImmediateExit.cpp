#include "ImmediateExit.h"

#include <atomic>
#include <cstddef>

#include "ConsoleStreams.h"
#include "ConsoleWriter.h"
#include "os/OwnedHandle.h"

namespace {

std::atomic<ImmediateExit::WriteFileFunction> theWriteFileFunction(&::WriteFile);
std::atomic<ImmediateExit::TerminateFunction> theTerminateFunction(&::TerminateProcess);
std::atomic<bool> begun{false};

// The last line as it goes to the handle, filled before the writing thread starts: on a console
// "\r", the line, blanks over the rest of the live line, "\r\n"; elsewhere the line with CR LF,
// as the runtime's text mode writes it.
constexpr unsigned kCapacity = ImmediateExit::kLongestLine + 512;
struct LastLine {
    HANDLE handle = nullptr;
    ConsoleWriter::WriteFunction console = nullptr;  // null: not a console
    wchar_t wide[kCapacity];
    char bytes[kCapacity];
    DWORD length = 0;
};
LastLine lastLine;

void fill(const char* line, ConsoleWriter* console) {
    unsigned length = 0;
    while (line[length] != '\0' && line[length] != '\n' && length < ImmediateExit::kLongestLine) ++length;
    DWORD at = 0;
    if (console != nullptr) {
        lastLine.console = ConsoleWriter::writeFunction();
        lastLine.handle = console->handle();
        lastLine.wide[at++] = L'\r';
        for (unsigned i = 0; i < length; ++i) lastLine.wide[at++] = static_cast<wchar_t>(static_cast<unsigned char>(line[i]));
        for (std::size_t covered = console->liveWidth(); at <= covered && at < kCapacity - 2;) lastLine.wide[at++] = L' ';
        lastLine.wide[at++] = L'\r';
        lastLine.wide[at++] = L'\n';
    } else {
        lastLine.console = nullptr;
        lastLine.handle = ::GetStdHandle(STD_ERROR_HANDLE);
        for (unsigned i = 0; i < length; ++i) lastLine.bytes[at++] = line[i];
        lastLine.bytes[at++] = '\r';
        lastLine.bytes[at++] = '\n';
    }
    lastLine.length = at;
}

DWORD WINAPI writeLastLine(LPVOID) {
    const HANDLE handle = lastLine.handle;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    if (lastLine.console != nullptr) {
        lastLine.console(handle, lastLine.wide, lastLine.length, &written, nullptr);
    } else {
        theWriteFileFunction.load()(handle, lastLine.bytes, lastLine.length, &written, nullptr);
    }
    return 0;
}

}  // namespace

void ImmediateExit::now(int status, const char* line) noexcept {
    if (begun.exchange(true)) {
        for (;;) ::Sleep(INFINITE);
    }
    ConsoleWriter* const console = ConsoleStreams::errorConsole();
    if (console != nullptr) console->close();  // the live line is drawn no more
    fill(line, console);
    // Its own thread, given up after the bound: the write may wait behind a blocked one.
    const OwnedHandle writer(::CreateThread(nullptr, 0, &writeLastLine, nullptr, 0, nullptr));
    if (writer) ::WaitForSingleObject(writer.get(), kWriteBoundMs);
    theTerminateFunction.load()(::GetCurrentProcess(), static_cast<UINT>(status));
    // TerminateProcess of the own process does not return; the loop only satisfies the compiler
    // should it ever do.
    for (;;) ::Sleep(INFINITE);
}

bool ImmediateExit::ending() noexcept { return begun.load(); }

ImmediateExit::WriteFileFunction ImmediateExit::replaceWriteFileFunction(WriteFileFunction function) {
    begun = false;
    return theWriteFileFunction.exchange(function);
}

ImmediateExit::TerminateFunction ImmediateExit::replaceTerminateFunction(TerminateFunction function) {
    begun = false;
    return theTerminateFunction.exchange(function);
}
