/*
 * Turns the first Ctrl-C or Ctrl-Break into a set event that requested() polls and waitFor()
 * sleeps on. The constructor publishes the event in activeEvent before it registers the handler,
 * which finds the event only there; the destructor undoes these steps in reverse order.
 */
#include "ConsoleStopRequest.h"

#include <atomic>

#include "CallFailure.h"

namespace {

// The handler runs on a thread of its own that the system starts; it reaches the event here.
std::atomic<HANDLE> activeEvent{nullptr};

}  // namespace

// Manual reset and initially unset: nothing resets it, so after the first key press each later
// check or wait returns true at once.
ConsoleStopRequest::ConsoleStopRequest() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    if (event_ == nullptr) {
        const DWORD code = ::GetLastError();
        throw CallFailure("CreateEventA", code);
    }
    activeEvent = event_;
    if (!::SetConsoleCtrlHandler(&ConsoleStopRequest::onControl, TRUE)) {
        // Read before CloseHandle, which could replace the last error.
        const DWORD code = ::GetLastError();
        activeEvent = nullptr;
        ::CloseHandle(event_);
        throw CallFailure("SetConsoleCtrlHandler", code);
    }
}

ConsoleStopRequest::~ConsoleStopRequest() {
    ::SetConsoleCtrlHandler(&ConsoleStopRequest::onControl, FALSE);
    activeEvent = nullptr;
    ::CloseHandle(event_);
}

bool ConsoleStopRequest::requested() { return ::WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

bool ConsoleStopRequest::waitFor(std::uint32_t milliseconds) {
    return ::WaitForSingleObject(event_, milliseconds) == WAIT_OBJECT_0;
}

BOOL WINAPI ConsoleStopRequest::onControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    const HANDLE event = activeEvent.load();
    // An event that is already set means this is a repeated key press; FALSE passes it on to the
    // next handler.
    if (event == nullptr || ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return FALSE;
    ::SetEvent(event);
    return TRUE;
}
