/*
 * Turns a Win32 error code into readable text, and raises the calling thread's last error as an
 * exception.
 */
#include "net/Win32Exception.h"

#include <windows.h>

#include "net/SystemMessage.h"

std::string Win32Exception::getCodeText() const {
    const std::uint32_t code = getCode();
    if (code == 0) return std::string();
    // The cast prints high codes as negatives: 0x80070005 appears as -2147024891.
    return "Win32(" + std::to_string(static_cast<std::int32_t>(code)) + ") " + getSystemMessage(code);
}

void throwLastWin32Error(const char* message, const char* file, std::int32_t line) {
    const DWORD code = ::GetLastError();
    throw Win32Exception(message, code, file, line);
}
