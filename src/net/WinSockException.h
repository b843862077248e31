#pragma once

#include "net/Exception.h"

// A failed Windows Sockets call; the code is WSAGetLastError() or WSAStartup's result.
class WinSockException : public Exception {
public:
    using Exception::Exception;
    // "WINSOCK(<unsigned code>) <system text>", also for code 0.
    std::string getCodeText() const override;
};
