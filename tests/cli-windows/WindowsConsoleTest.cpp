#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConsoleStreams.h"
#include "ConsoleWriter.h"
#include "ImmediateExit.h"
#include "WindowsConsole.h"
#include "os/OwnedHandle.h"

namespace {

// A bound against hangs only: a path that hangs never ends, one that works ends at once (the
// last line's write is given up after ImmediateExit::kWriteBoundMs).
constexpr DWORD kHangBoundMs = 60000;
const char* const kLastLine = "cvnt: interrupted\n";
const char* const kNotice = "cvnt: stopping after the running search; Ctrl-C again quits now";

// What holds a write up, as a console or a pipe does it on Windows: a console whose output is
// paused (or whose terminal does not read) holds every write; a pipe that nobody reads holds
// every write to it once it is full.
enum class Held {
    Nothing,
    ProgramsConsoleLines,  // the writes of the program's lines and of the live line, not the last line
    WholeConsole,          // every console write, the last line's too
    StreamLock,            // redirected to a pipe that nobody reads: a writer blocked in fwrite holds
                           // the C runtime's lock of standard error
    FullPipe,              // that, and the last line's WriteFile to the same full pipe
};

struct Seams {
    std::mutex mutex;
    std::vector<std::wstring> consoleWrites;  // every WriteConsoleW, as it began
    std::vector<std::string> fileWrites;      // every WriteFile, as it began
    Held held = Held::Nothing;
    HANDLE release = nullptr;  // set: what was held goes on
    HANDLE holding = nullptr;  // set once a write is held
    HANDLE ended = nullptr;    // set by the end of the process
    UINT status = 0;
};
Seams seams;

void hold() {
    ::SetEvent(seams.holding);
    ::WaitForSingleObject(seams.release, INFINITE);
}

BOOL WINAPI consoleWrite(HANDLE, const VOID* text, DWORD length, LPDWORD written, LPVOID) {
    const std::wstring wide(static_cast<const wchar_t*>(text), length);
    {
        const std::lock_guard<std::mutex> lock(seams.mutex);
        seams.consoleWrites.push_back(wide);
    }
    const bool lastLine = wide.find(L"cvnt: interrupted") != std::wstring::npos;
    if (seams.held == Held::WholeConsole || (seams.held == Held::ProgramsConsoleLines && !lastLine)) hold();
    if (written != nullptr) *written = length;
    return TRUE;
}

BOOL WINAPI fileWrite(HANDLE, LPCVOID bytes, DWORD length, LPDWORD written, LPOVERLAPPED) {
    {
        const std::lock_guard<std::mutex> lock(seams.mutex);
        seams.fileWrites.emplace_back(static_cast<const char*>(bytes), length);
    }
    if (seams.held == Held::FullPipe) hold();
    if (written != nullptr) *written = length;
    return TRUE;
}

// The end of the process: noted, and the pressing thread ends instead of the process.
BOOL WINAPI terminate(HANDLE, UINT status) {
    seams.status = status;
    ::SetEvent(seams.ended);
    ::ExitThread(0);
    return TRUE;
}

DWORD WINAPI press(LPVOID) {
    windowsConsole::onControl(CTRL_C_EVENT);
    return 0;
}

DWORD WINAPI writeALine(LPVOID) {
    std::cerr << "cvnt: a line that the console holds up\n";
    return 0;
}

// Writes more to the C runtime's standard error than its pipe holds: fwrite blocks, holding
// the stream's lock, which std::cerr and fflush(nullptr) would wait for too.
DWORD WINAPI writeMoreThanThePipeHolds(LPVOID) {
    static const std::string lines(1 << 20, 'x');
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    return 0;
}

DWORD WINAPI drainPipe(LPVOID readEnd) {
    char bytes[65536];
    DWORD read = 0;
    while (::ReadFile(static_cast<HANDLE>(readEnd), bytes, sizeof bytes, &read, nullptr)) {
    }
    return 0;
}

// For its life the C runtime's standard error (descriptor 2, under stderr and std::cerr) writes
// to a pipe of 4 KiB that nobody reads until drain(); then everything written is read away.
class UnreadPipe {
public:
    UnreadPipe() {
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        ::CreatePipe(&readEnd, &writeEnd, nullptr, 4096);
        readEnd_ = OwnedHandle(readEnd);
        saved_ = _dup(2);
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
        _dup2(descriptor, 2);
        _close(descriptor);
    }
    ~UnreadPipe() {
        _dup2(saved_, 2);  // the last write end goes: the drain's read ends
        _close(saved_);
        if (drain_) ::WaitForSingleObject(drain_.get(), kHangBoundMs);
    }
    UnreadPipe(const UnreadPipe&) = delete;
    UnreadPipe& operator=(const UnreadPipe&) = delete;

    // Whether the pipe is full, so that a write to it waits.
    bool full() const {
        DWORD available = 0;
        return ::PeekNamedPipe(readEnd_.get(), nullptr, 0, nullptr, &available, nullptr) && available >= 4096;
    }
    void drain() { drain_ = OwnedHandle(::CreateThread(nullptr, 0, &drainPipe, readEnd_.get(), 0, nullptr)); }

private:
    OwnedHandle readEnd_;  // the descriptor owns the write end
    int saved_ = -1;
    OwnedHandle drain_;
};

OwnedHandle start(LPTHREAD_START_ROUTINE routine) {
    return OwnedHandle(::CreateThread(nullptr, 0, routine, nullptr, 0, nullptr));
}

enum class Command { Discover, Watch };

class SecondCtrlC : public ::testing::Test {
protected:
    void SetUp() override {
        seams.consoleWrites.clear();
        seams.fileWrites.clear();
        seams.release = release.get();
        seams.holding = holding.get();
        seams.ended = ended.get();
        previousConsole = ConsoleWriter::replaceWriteFunction(&consoleWrite);
        previousFile = ImmediateExit::replaceWriteFileFunction(&fileWrite);
        previousTerminate = ImmediateExit::replaceTerminateFunction(&terminate);
    }
    void TearDown() override {
        ConsoleWriter::replaceWriteFunction(previousConsole);
        ImmediateExit::replaceWriteFileFunction(previousFile);
        ImmediateExit::replaceTerminateFunction(previousTerminate);
    }

    const OwnedHandle release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    const OwnedHandle holding{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    const OwnedHandle ended{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    ConsoleWriter::WriteFunction previousConsole = nullptr;
    ImmediateExit::WriteFileFunction previousFile = nullptr;
    ImmediateExit::TerminateFunction previousTerminate = nullptr;
};

// The press that ends the process (discover's first, watch's second) ends it with 130 while
// another thread is blocked in a write: it waits for no lock that a writer holds, and its last
// line goes straight to the handle, or is given up when that write is held too.
TEST_F(SecondCtrlC, EndsTheProcessWith130WhileAWriteIsBlocked) {
    const std::wstring onConsole = L"\rcvnt: interrupted\r\n";
    // Over the live line "cvnt: discovering 0.0 s", 23 columns.
    const std::wstring overTheLiveLine = L"\rcvnt: interrupted" + std::wstring(6, L' ') + L"\r\n";
    struct PressCase {
        const char* what;
        Command command;
        bool console;  // standard error is a console
        bool liveLine;
        Held held;
        std::wstring consoleLine;  // the last line's write on a console; empty: none
        std::string fileLine;      // the last line's write elsewhere; empty: none
    };
    const PressCase cases[] = {
        {"discover, nothing held", Command::Discover, true, false, Held::Nothing, onConsole, ""},
        {"discover, a line of the program held", Command::Discover, true, false, Held::ProgramsConsoleLines,
         onConsole, ""},
        {"discover, the live line's drawing held", Command::Discover, true, true, Held::ProgramsConsoleLines,
         overTheLiveLine, ""},
        {"discover, the console paused", Command::Discover, true, true, Held::WholeConsole, overTheLiveLine, ""},
        {"discover, redirected, a writer blocked in the stream's lock", Command::Discover, false, false, Held::StreamLock,
         L"", "cvnt: interrupted\r\n"},
        {"discover, redirected to a full pipe", Command::Discover, false, false, Held::FullPipe, L"",
         "cvnt: interrupted\r\n"},
        {"watch, the notice held behind a line", Command::Watch, true, false, Held::ProgramsConsoleLines, onConsole, ""},
        {"watch, the console paused under the live line", Command::Watch, true, true, Held::WholeConsole,
         overTheLiveLine, ""},
        {"watch, redirected, a writer blocked in the stream's lock", Command::Watch, false, false, Held::StreamLock, L"",
         "cvnt: interrupted\r\n"},
        {"watch, redirected to a full pipe", Command::Watch, false, false, Held::FullPipe, L"",
         "cvnt: interrupted\r\n"},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        seams.consoleWrites.clear();
        seams.fileWrites.clear();
        seams.held = c.held;
        seams.status = 0;
        for (HANDLE event : {seams.release, seams.holding, seams.ended}) ::ResetEvent(event);
        ImmediateExit::replaceTerminateFunction(&terminate);  // a first end again
        {
            ConsoleStreams streams(false, c.console);
            std::unique_ptr<InterruptHandler> interrupts;
            std::unique_ptr<StopRequest> stop;
            if (c.command == Command::Discover) {
                interrupts = windowsConsole::handleInterrupts([] { windowsConsole::endProcess(130, kLastLine); });
            } else {
                stop = windowsConsole::watchForStop();
                stop->setNotice(kNotice);
            }
            std::unique_ptr<ElapsedLine> line;
            if (c.liveLine) line = windowsConsole::startElapsedLine("discovering");
            const bool pipe = c.held == Held::StreamLock || c.held == Held::FullPipe;
            std::unique_ptr<UnreadPipe> unread;
            OwnedHandle writer;
            if (pipe) {
                unread = std::make_unique<UnreadPipe>();
                writer = start(&writeMoreThanThePipeHolds);
                for (int wait = 0; wait < 6000 && !unread->full(); ++wait) ::Sleep(10);
                ASSERT_TRUE(unread->full());
            } else if (c.held != Held::Nothing) {
                if (!c.liveLine) writer = start(&writeALine);
                ASSERT_EQ(::WaitForSingleObject(seams.holding, kHangBoundMs), WAIT_OBJECT_0);
            }

            OwnedHandle first;
            if (c.command == Command::Watch) {
                // The first press asks for the stop and writes its notice, which the held
                // write holds up; the second comes while it waits.
                first = start(&press);
                for (int wait = 0; wait < 6000 && !stop->requested(); ++wait) ::Sleep(10);
                ASSERT_TRUE(stop->requested());
            }
            OwnedHandle ending = start(&press);
            EXPECT_EQ(::WaitForSingleObject(seams.ended, kHangBoundMs), WAIT_OBJECT_0) << "the press did not end the process";
            EXPECT_EQ(seams.status, 130u);

            ::SetEvent(seams.release);  // the held writes end now
            if (unread) unread->drain();
            for (const OwnedHandle* thread : {&writer, &first, &ending}) {
                if (*thread) {
                    EXPECT_EQ(::WaitForSingleObject(thread->get(), kHangBoundMs), WAIT_OBJECT_0);
                }
            }
            line.reset();
            unread.reset();
        }
        const std::lock_guard<std::mutex> lock(seams.mutex);
        std::vector<std::wstring> lastConsoleLines;
        for (const std::wstring& write : seams.consoleWrites) {
            if (write.find(L"cvnt: interrupted") != std::wstring::npos) lastConsoleLines.push_back(write);
        }
        EXPECT_EQ(lastConsoleLines, c.consoleLine.empty() ? std::vector<std::wstring>() : std::vector<std::wstring>{c.consoleLine});
        EXPECT_EQ(seams.fileWrites, c.fileLine.empty() ? std::vector<std::string>() : std::vector<std::string>{c.fileLine});
        // Nothing is written after the last line.
        if (!seams.consoleWrites.empty() && !c.consoleLine.empty()) {
            EXPECT_EQ(seams.consoleWrites.back(), c.consoleLine);
        }
    }
}

}  // namespace
