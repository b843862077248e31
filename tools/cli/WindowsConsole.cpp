#include "WindowsConsole.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "Commands.h"
#include "ConsoleStreams.h"
#include "ConsoleWriter.h"
#include "Errors.h"
#include "ImmediateExit.h"
#include "os/OwnedHandle.h"

namespace {

// --- standard error, where it is no console ---

// One write, past the runtime's unbuffered stream (which hands a device one byte at a time).
void writeError(const std::string& text) {
    std::fflush(stderr);
    _write(_fileno(stderr), text.data(), static_cast<unsigned>(text.size()));
}

// --- the live line ---

// The live line on a console's standard error: a thread draws "cvnt: LABEL 1.3 s" about every
// 100 ms through the console's writer, which blanks it before any other line and so keeps it
// below them; the destructor stops the thread and blanks the line. Only made when standard
// error is a console.
class ConsoleElapsedLine : public ElapsedLine {
public:
    ConsoleElapsedLine(ConsoleWriter& console, const std::string& label)
        : console_(console), label_(label), start_(std::chrono::steady_clock::now()), thread_([this] { update(); }) {}
    ~ConsoleElapsedLine() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        console_.clearLive();
    }
    ConsoleElapsedLine(const ConsoleElapsedLine&) = delete;
    ConsoleElapsedLine& operator=(const ConsoleElapsedLine&) = delete;

private:
    // The line is drawn outside the lock, so that a console that holds the write up does not
    // hold up the destructor's stop as well.
    void update() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            draw();
            lock.lock();
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
        }
    }

    void draw() {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
        const long long tenths = elapsed.count() / 100;
        console_.drawLive("cvnt: " + label_ + " " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
                          " s");
    }

    ConsoleWriter& console_;
    const std::string label_;
    const std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// --- Ctrl-C ---

// The handler runs on a thread of its own that the system starts; it reaches the event and
// the notice here.
std::atomic<HANDLE> activeEvent{nullptr};
std::mutex noticeMutex;
std::string activeNotice;  // under noticeMutex

// Ctrl-C and Ctrl-Break of the console as a stop request: a console control handler sets a
// manual-reset event instead of letting the process end. The next one after that ends the
// process at once with the interrupted status, so that a user who does not want to wait for
// the running search can still leave, also when the notice of the first is held up by a
// blocked write. One object at a time; the destructor removes the handler.
class ConsoleStopRequest : public StopRequest {
public:
    ConsoleStopRequest() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        if (!event_) {
            const DWORD code = ::GetLastError();
            throw CallFailure("CreateEventA", code);
        }
        activeEvent = event_.get();
        if (!::SetConsoleCtrlHandler(&windowsConsole::onControl, TRUE)) {
            const DWORD code = ::GetLastError();
            activeEvent = nullptr;
            throw CallFailure("SetConsoleCtrlHandler", code);
        }
    }
    ~ConsoleStopRequest() override {
        ::SetConsoleCtrlHandler(&windowsConsole::onControl, FALSE);
        activeEvent = nullptr;
    }
    ConsoleStopRequest(const ConsoleStopRequest&) = delete;
    ConsoleStopRequest& operator=(const ConsoleStopRequest&) = delete;

    bool requested() override { return ::WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }
    bool waitFor(std::uint32_t milliseconds) override {
        return ::WaitForSingleObject(event_.get(), milliseconds) == WAIT_OBJECT_0;
    }
    void setNotice(const std::string& line) override {
        const std::lock_guard<std::mutex> lock(noticeMutex);
        activeNotice = line;
    }

    // A press while the object is active; false when it is not.
    static bool onControl() {
        const HANDLE event = activeEvent.load();
        if (event == nullptr) return false;
        if (::WaitForSingleObject(event, 0) == WAIT_OBJECT_0) {
            // The second: the running search is not waited for.
            ImmediateExit::now(commands::kInterruptedStatus, commands::kInterruptedLine);
        }
        ::SetEvent(event);
        announce();
        return true;
    }

private:
    // The notice on a line of its own, at once: the main thread may be inside a search that
    // runs for seconds yet. On a console the writer blanks the live line first, which is then
    // drawn again below it.
    static void announce() {
        std::string notice;
        {
            const std::lock_guard<std::mutex> lock(noticeMutex);
            notice = activeNotice;
        }
        if (notice.empty()) return;
        notice += '\n';
        if (ConsoleWriter* console = ConsoleStreams::errorConsole()) {
            console->sputn(notice.data(), static_cast<std::streamsize>(notice.size()));
        } else {
            writeError(notice);
        }
    }

    OwnedHandle event_;  // CreateEvent answers null on failure
};

// The handler's function and the presses running it. The lock is held only to take the
// function or to count, never while it runs: a press that ends the process must not wait
// behind one whose function is blocked in a write.
std::mutex interruptMutex;
std::condition_variable pressEnded;
std::function<void()>* activeInterrupt = nullptr;  // under interruptMutex
unsigned runningPresses = 0;                       // under interruptMutex

// Ctrl-C and Ctrl-Break handed to a function of the program: a console control handler runs it
// on the thread that the system starts for the event, and tells the system that the event was
// handled, so that the default handling (ExitProcess) does not run. One object at a time; the
// destructor waits for the presses that run its function, unless one of them is ending the
// process (it never returns).
class ConsoleInterruptHandler : public InterruptHandler {
public:
    explicit ConsoleInterruptHandler(std::function<void()> onPress) : onPress_(std::move(onPress)) {
        {
            std::lock_guard<std::mutex> lock(interruptMutex);
            activeInterrupt = &onPress_;
        }
        if (!::SetConsoleCtrlHandler(&windowsConsole::onControl, TRUE)) {
            const DWORD code = ::GetLastError();
            std::lock_guard<std::mutex> lock(interruptMutex);
            activeInterrupt = nullptr;
            throw CallFailure("SetConsoleCtrlHandler", code);
        }
    }
    ~ConsoleInterruptHandler() override {
        ::SetConsoleCtrlHandler(&windowsConsole::onControl, FALSE);
        std::unique_lock<std::mutex> lock(interruptMutex);
        activeInterrupt = nullptr;
        pressEnded.wait(lock, [] { return runningPresses == 0 || ImmediateExit::ending(); });
    }
    ConsoleInterruptHandler(const ConsoleInterruptHandler&) = delete;
    ConsoleInterruptHandler& operator=(const ConsoleInterruptHandler&) = delete;

    // A press while the object is active; false when it is not.
    static bool onControl() {
        std::function<void()>* onPress = nullptr;
        {
            std::lock_guard<std::mutex> lock(interruptMutex);
            if (activeInterrupt == nullptr) return false;
            onPress = activeInterrupt;
            ++runningPresses;
        }
        const RunningPress running;
        (*onPress)();
        return true;
    }

private:
    // Counts the press out when its function returns, or raises.
    struct RunningPress {
        RunningPress() = default;
        RunningPress(const RunningPress&) = delete;
        RunningPress& operator=(const RunningPress&) = delete;
        ~RunningPress() {
            {
                std::lock_guard<std::mutex> lock(interruptMutex);
                --runningPresses;
            }
            pressEnded.notify_all();
        }
    };

    std::function<void()> onPress_;
};

}  // namespace

namespace windowsConsole {

std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label) {
    ConsoleWriter* const console = ConsoleStreams::errorConsole();
    if (console == nullptr) return nullptr;
    return std::make_unique<ConsoleElapsedLine>(*console, label);
}

std::unique_ptr<StopRequest> watchForStop() { return std::make_unique<ConsoleStopRequest>(); }

std::unique_ptr<InterruptHandler> handleInterrupts(std::function<void()> onPress) {
    return std::make_unique<ConsoleInterruptHandler>(std::move(onPress));
}

BOOL WINAPI onControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    return ConsoleStopRequest::onControl() || ConsoleInterruptHandler::onControl() ? TRUE : FALSE;
}

void endProcess(int status, const char* lastLine) { ImmediateExit::now(status, lastLine); }

void useBinaryOutput() {
    std::cout.flush();
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool outputIsConsole() { return ConsoleStreams::isConsole(STD_OUTPUT_HANDLE); }

std::size_t outputWidth() {
    // Fails for a handle that is not a console screen buffer: a file or a pipe.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
    // The visible window, not the buffer, which may be wider. A line that fills the last column
    // moves the cursor on by itself, and its line break would add an empty line.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 1 ? static_cast<std::size_t>(columns - 1) : 1;
}

}  // namespace windowsConsole
