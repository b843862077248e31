#pragma once

#include "net/Exception.h"

// A failed Win32 call; the code is GetLastError() or the status the function returned.
class Win32Exception : public Exception {
public:
    using Exception::Exception;
    // "Win32(<signed code>) <system text>", or empty for code 0.
    std::string getCodeText() const override;
};

// Raises a Win32Exception with the calling thread's last error, read before anything else runs.
[[noreturn]] void throwLastWin32Error(const char* message, const char* file = "", std::int32_t line = 0);
