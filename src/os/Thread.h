#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "os/OwnedHandle.h"

class Runnable;

// A thread that runs a Runnable. start() returns once the new thread runs; it raises when the
// system cannot create the thread, or when the thread ends without running its procedure (a
// Win32Exception with the thread's exit code, ERROR_INTERNAL_ERROR when that is 0), and the
// Thread is then left as never started. Destroying a started Thread waits for it to end, so
// the owner must first make run() return. The thread's exit code is what run() returns; when
// run() raises, the thread ends with the code of what it raised (caughtExceptionCode) and the
// process goes on.
class Thread {
public:
    explicit Thread(Runnable* runnable);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void start();
    // True when the thread has ended within the time; never raises.
    bool wait(std::uint32_t milliseconds);
    // The code the thread ended with; false while it runs or when it was never started.
    bool getExitCode(std::uint32_t& code) const;
    std::uint32_t getThreadId() const { return threadId_; }

    // How start() asks the system for a thread: _beginthreadex by default. A test puts in a
    // creator that makes the system's own failures happen (a thread that ends without running
    // its procedure); replaceCreator returns the creator it replaces.
    using Creator = std::uintptr_t (*)(std::uint32_t stackSize, unsigned(__stdcall* procedure)(void*), void* argument,
                                       unsigned* id);
    static Creator replaceCreator(Creator creator);

    struct StartRecord {
        Runnable* runnable;
        HANDLE started;  // the start event, set once the thread runs
    };

private:
    static unsigned __stdcall threadProcedure(void* argument);

    std::unique_ptr<StartRecord> startRecord_;
    std::uint32_t stackSize_;
    std::uint32_t threadId_;
    std::int32_t priority_;
    OwnedHandle handle_;
    Runnable* runnable_;
};
