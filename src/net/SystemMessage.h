#pragma once

#include <cstdint>
#include <string>

// The system's English text for a Win32 or Windows Sockets error code, with its line breaks
// removed; "Error getting message:<code>" when the system has no text for it.
std::string getSystemMessage(std::uint32_t code);
