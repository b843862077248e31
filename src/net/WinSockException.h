#pragma once

#include "net/Exception.h"

// A failed Windows Sockets call; the code is WSAGetLastError() or WSAStartup's result.
class WinSockException : public Exception {
public:
    using Exception::Exception;
    // "WINSOCK(<unsigned code>) <system text>", also for code 0.
    std::string getCodeText() const override;
};

// Raises WinSockException("Socket") with the code of a failed socket call: the caller reads it
// (WSAGetLastError) as the very next step after the failing call and hands it here unchanged,
// so that nothing between the failure and the read can change it.
[[noreturn]] void throwSocketError(int code);
