#pragma once

#include <windows.h>

#include "StopRequest.h"

// Ctrl-C and Ctrl-Break of the console as a stop request: a console control handler sets a
// manual-reset event instead of letting the process end. The next one after that is left to
// the default handling, which ends the process, so that a user who does not want to wait for
// the running search can still leave at once. One object at a time; the destructor removes
// the handler.
class ConsoleStopRequest : public StopRequest {
public:
    ConsoleStopRequest();
    ~ConsoleStopRequest() override;
    ConsoleStopRequest(const ConsoleStopRequest&) = delete;
    ConsoleStopRequest& operator=(const ConsoleStopRequest&) = delete;

    bool requested() override;
    bool waitFor(std::uint32_t milliseconds) override;

private:
    static BOOL WINAPI onControl(DWORD type);

    HANDLE event_;
};
