#include "export/common/LongPath.h"

namespace {

const std::wstring kPrefix = L"\\\\?\\";
const std::wstring kUncPrefix = L"\\\\?\\UNC\\";

bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "C:\" and on.
bool isDrivePath(const std::wstring& path) {
    return path.size() >= 3 && isLetter(path[0]) && path[1] == L':' && path[2] == L'\\';
}

// "\\server\share" and on; "\\?\" and "\\.\" are no server names.
bool isShare(const std::wstring& path) {
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\' && path[2] != L'?' &&
           path[2] != L'.';
}

bool startsWithIgnoringCase(const std::wstring& text, const std::wstring& start) {
    if (text.size() < start.size()) return false;
    for (std::size_t index = 0; index < start.size(); ++index) {
        wchar_t c = text[index];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != start[index]) return false;
    }
    return true;
}

}  // namespace

std::wstring LongPath::extended(const std::wstring& full) {
    return full.size() >= kMaxPath ? prefixed(full) : full;
}

std::wstring LongPath::prefixed(const std::wstring& full) {
    if (hasPrefix(full)) return full;
    if (isDrivePath(full)) return kPrefix + full;
    if (isShare(full)) return kUncPrefix + full.substr(2);
    return full;
}

std::wstring LongPath::unprefixed(const std::wstring& path) {
    if (startsWithIgnoringCase(path, kUncPrefix)) return L"\\\\" + path.substr(kUncPrefix.size());
    if (path.compare(0, kPrefix.size(), kPrefix) == 0 && isDrivePath(path.substr(kPrefix.size()))) {
        return path.substr(kPrefix.size());
    }
    return path;
}

bool LongPath::hasPrefix(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
           path[3] == L'\\';
}
