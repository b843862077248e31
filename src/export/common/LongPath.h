#pragma once

#include <cstddef>
#include <string>

// The extended-length form of a full path, which the wide file and loader calls of Windows take
// at any length: "\\?\" before a drive path (C:\...) and "\\?\UNC\" in place of the two
// backslashes that begin a share (\\server\share\...). Without it LoadLibraryExW refuses a path
// of MAX_PATH characters or more with 206 (ERROR_FILENAME_EXCED_RANGE), even in a long-path-aware
// process. The prefix turns the system's reading of the path off: '/' is then no separator and
// "." and ".." are names, so only a full path in canonical form (as GetFullPathNameW gives it)
// may be given one.
class LongPath {
public:
    // MAX_PATH: a path of this many characters or more needs the prefix.
    static constexpr std::size_t kMaxPath = 260;

    // `full` with the prefix when it is kMaxPath characters or longer; as it is when it is
    // shorter, has a prefix already ("\\?\", or a device path "\\.\") or is neither a drive path
    // nor a share.
    static std::wstring extended(const std::wstring& full);
    // `full` with the prefix whatever its length, with the same exceptions.
    static std::wstring prefixed(const std::wstring& full);
    // `path` without an extended-length prefix: "\\?\C:\..." as "C:\...", "\\?\UNC\server\..."
    // as "\\server\..."; any other path as it is.
    static std::wstring unprefixed(const std::wstring& path);
    // Whether `path` begins with "\\?\" or "\\.\".
    static bool hasPrefix(const std::wstring& path);
};
