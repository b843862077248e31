#include "os/Thread.h"

#include <process.h>

#include "net/Win32Exception.h"
#include "os/CaughtExceptionCode.h"
#include "os/Event.h"
#include "os/Runnable.h"

Thread::Thread(Runnable* runnable)
    : stackSize_(4096), threadId_(0), priority_(THREAD_PRIORITY_NORMAL), runnable_(runnable) {}

Thread::~Thread() {
    if (handle_) ::WaitForSingleObject(handle_.get(), INFINITE);
}

// The thread's wall: whatever run() raises ends the thread with its code instead of the process.
unsigned __stdcall Thread::threadProcedure(void* argument) {
    StartRecord* record = static_cast<StartRecord*>(argument);
    try {
        record->started->set();
        // From here on the start event belongs to start() again; only the record is used.
        return record->runnable->run();
    } catch (...) {
        return caughtExceptionCode();
    }
}

void Thread::start() {
    auto started = std::make_unique<Event>(true, false, std::string());
    startRecord_ = std::make_unique<StartRecord>(StartRecord{runnable_, started.get()});
    unsigned id = 0;
    const std::uintptr_t handle = ::_beginthreadex(nullptr, stackSize_, &Thread::threadProcedure, startRecord_.get(), 0, &id);
    if (handle == 0) throwLastWin32Error("Thread::start()");
    threadId_ = id;
    handle_ = OwnedHandle(reinterpret_cast<HANDLE>(handle));
    ::SetThreadPriority(handle_.get(), priority_);
    started->wait(INFINITE);
}

bool Thread::wait(std::uint32_t milliseconds) {
    const DWORD result = ::WaitForSingleObject(handle_.get(), milliseconds);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

bool Thread::getExitCode(std::uint32_t& code) const {
    DWORD exitCode = 0;
    if (!handle_ || !::GetExitCodeThread(handle_.get(), &exitCode) || exitCode == STILL_ACTIVE) return false;
    code = exitCode;
    return true;
}
