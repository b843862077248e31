/*
 * Looks up the system's text for an error code and flattens it to one line.
 */
#include "net/SystemMessage.h"

#include <windows.h>

std::string getSystemMessage(std::uint32_t code) {
    char buffer[256] = {};
    // No insert arguments are passed, so placeholders in a text must be left unexpanded.
    const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                          0x0409, buffer, sizeof buffer, nullptr);
    if (length == 0) {
        const DWORD lookupError = ::GetLastError();
        // The number reported is the lookup's own error, not `code`.
        return "Error getting message:" + std::to_string(lookupError);
    }
    std::string text(buffer, length);
    std::string joined;
    joined.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') joined += c;
    }
    return joined;
}
