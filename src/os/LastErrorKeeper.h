#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// Saves the calling thread's last error when made and puts it back when destroyed, so that a
// release function run between a failed call and its GetLastError (a CloseHandle or FreeLibrary
// of an owner going out of scope while the exception is built) cannot change the code read, as
// the Windows Implementation Libraries' owners keep it. Outside Windows there is no such value
// and it keeps nothing; the owner that uses it stays free of the Windows API there.
class LastErrorKeeper {
public:
#ifdef _WIN32
    LastErrorKeeper() noexcept : error_(::GetLastError()) {}
    ~LastErrorKeeper() { ::SetLastError(error_); }
#else
    // Written out, so that an owner's unused keeper is not a trivial variable a compiler warns of.
    LastErrorKeeper() noexcept {}
    ~LastErrorKeeper() {}
#endif
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

#ifdef _WIN32
private:
    DWORD error_;
#endif
};
