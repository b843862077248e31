#include "os/Thread.h"

#include <process.h>

#include "net/Win32Exception.h"
#include "os/Event.h"
#include "os/Runnable.h"

Thread::Thread(Runnable* runnable)
    : stackSize_(4096), threadId_(0), priority_(THREAD_PRIORITY_NORMAL), runnable_(runnable) {}

Thread::~Thread() {
    if (handle_) ::WaitForSingleObject(handle_.get(), INFINITE);
}

unsigned __stdcall Thread::threadProcedure(void* argument) {
    StartRecord* record = static_cast<StartRecord*>(argument);
    record->started->set();
    // From here on the start event belongs to start() again; only the record is used.
    return record->runnable->run();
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
