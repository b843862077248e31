#include "export/common/ModuleFileName.h"

#include <atomic>

namespace {

constexpr DWORD kFirstBuffer = MAX_PATH;

std::atomic<ModuleFileName::QueryFunction> theQueryFunction(&::GetModuleFileNameW);

}  // namespace

// A path that does not fit comes back cut to the buffer, and the result is the buffer's size:
// with ERROR_INSUFFICIENT_BUFFER and a NUL at its end from Windows Vista on, without either on
// Windows XP. Only a result below the size is the whole path, so the size alone decides.
bool ModuleFileName::of(HMODULE module, std::wstring& path) {
    const QueryFunction query = theQueryFunction.load();
    std::wstring buffer;
    for (DWORD size = kFirstBuffer;; size = size * 2 > kLongestPath ? kLongestPath : size * 2) {
        buffer.assign(size, L'\0');
        const DWORD length = query(module, &buffer[0], size);
        if (length == 0) return false;  // the query's own error stays the last error
        if (length < size) {
            path.assign(buffer, 0, length);
            return true;
        }
        if (size == kLongestPath) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
    }
}

std::wstring ModuleFileName::folderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring ModuleFileName::nameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

ModuleFileName::QueryFunction ModuleFileName::replaceQueryFunction(QueryFunction function) {
    return theQueryFunction.exchange(function);
}
