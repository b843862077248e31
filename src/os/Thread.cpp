#include "os/Thread.h"

#include <process.h>

#include <atomic>

#include "net/Win32Exception.h"
#include "os/CaughtExceptionCode.h"
#include "os/Runnable.h"

namespace {

std::uintptr_t beginThread(std::uint32_t stackSize, unsigned(__stdcall* procedure)(void*), void* argument, unsigned* id) {
    return ::_beginthreadex(nullptr, stackSize, procedure, argument, 0, id);
}

std::atomic<Thread::Creator> theCreator{&beginThread};

}  // namespace

Thread::Creator Thread::replaceCreator(Creator creator) { return theCreator.exchange(creator); }

Thread::Thread(Runnable* runnable)
    : stackSize_(4096), threadId_(0), priority_(THREAD_PRIORITY_NORMAL), runnable_(runnable) {}

Thread::~Thread() {
    if (handle_) ::WaitForSingleObject(handle_.get(), INFINITE);
}

// The thread's wall: whatever run() raises ends the thread with its code instead of the process.
unsigned __stdcall Thread::threadProcedure(void* argument) {
    StartRecord* record = static_cast<StartRecord*>(argument);
    try {
        ::SetEvent(record->started);
        // From here on the start event belongs to start() again; only the record is used.
        return record->runnable->run();
    } catch (...) {
        return caughtExceptionCode();
    }
}

void Thread::start() {
    OwnedHandle started(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!started) throwLastWin32Error("Thread::start()");
    startRecord_ = std::make_unique<StartRecord>(StartRecord{runnable_, started.get()});
    unsigned id = 0;
    const std::uintptr_t handle = theCreator.load()(stackSize_, &Thread::threadProcedure, startRecord_.get(), &id);
    if (handle == 0) throwLastWin32Error("Thread::start()");
    OwnedHandle thread(reinterpret_cast<HANDLE>(handle));
    ::SetThreadPriority(thread.get(), priority_);
    // The start event and the thread together: a thread that the system created but cannot run
    // ends without running its procedure (seen when the process is out of handles), and its
    // start event is never set. The event comes first, so a thread that started and ended at
    // once counts as started.
    const HANDLE waited[] = {started.get(), thread.get()};
    const DWORD result = ::WaitForMultipleObjects(2, waited, FALSE, INFINITE);
    if (result == WAIT_FAILED) {
        // The thread may still run: it stays owned, so that the destructor joins it.
        const DWORD code = ::GetLastError();
        threadId_ = id;
        handle_ = std::move(thread);
        throw Win32Exception("Thread::start()", code);
    }
    if (result != WAIT_OBJECT_0) {
        constexpr DWORD kInternalError = 1359;  // ERROR_INTERNAL_ERROR
        DWORD exitCode = 0;
        if (!::GetExitCodeThread(thread.get(), &exitCode) || exitCode == STILL_ACTIVE) exitCode = 0;
        throw Win32Exception("Thread::start()", exitCode != 0 ? exitCode : kInternalError);
    }
    threadId_ = id;
    handle_ = std::move(thread);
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
