#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WallTime.h"

// The plain system calls of the program on Windows, with UTF-8 for the portable code and the
// wide-character calls for everything that names a file: the command line, the program's own
// path, messages, version resources, files, the registry and the clocks. Every failure comes
// back as the system's code, taken at the failing call.
namespace windowsSystem {

// The UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string utf8Of(const wchar_t* text, std::size_t length);
// The UTF-16 of UTF-8 text; an invalid byte becomes U+FFFD.
std::wstring wideOf(const std::string& text);

// The arguments after the program's name, read from the wide command line
// (CommandLineToArgvW) and given as UTF-8: a path or a filter value typed with characters
// outside the ANSI code page arrives as it was typed. Throws CallFailure.
std::vector<std::string> commandLineArguments();
// The full path of the program's own file (UTF-8), at any length. Throws CallFailure.
std::string programPath();
// The full path of `path` (UTF-8) as GetFullPathNameW makes it; `path` itself when it cannot.
std::string fullPath(const std::string& path);

// The bytes of the VERSIONINFO resource of `module`; empty when it has none.
std::string versionResource(HMODULE module);
// The system's message text for a Win32 code, as the system gives it (possibly empty).
std::string systemText(std::uint32_t code);

// The bytes of the file at `path` (UTF-8). False, with the system's error code, when it cannot
// be read; a file larger than 64 MiB is refused with ERROR_FILE_TOO_LARGE.
bool readFile(const std::string& path, std::string& content, std::uint32_t& code);
// Writes `content` as the file at `path` (UTF-8), replacing any file of that name. False, with
// the system's error code, when it cannot be written; a file not written whole is removed again.
bool writeFile(const std::string& path, const std::string& content, std::uint32_t& code);
// The key is opened through the plug-in's own RegistryKey, with no more access than the call
// needs, so that every account may read what it may read.
// The text value `name` of the key `key` below HKEY_LOCAL_MACHINE, read with query access only:
// 0 and the text; 2 when the key or the value is missing; 13 when the value is not text;
// otherwise the registry's code.
std::uint32_t readMachineText(const std::string& key, const std::string& name, std::string& text);
// Deletes the value `name` of that key: 0, 2 when it is missing, or the registry's code (5
// without an administrator's rights).
std::uint32_t deleteMachineValue(const std::string& key, const std::string& name);

// The wall clock now, with the local offset in force now.
WallTime now();
// Milliseconds of a clock that only goes forward.
std::uint64_t monotonicMilliseconds();

}  // namespace windowsSystem
