#pragma once
// A folder deeper than MAX_PATH, for the tests of loads by long paths.

#include <windows.h>

#include <string>
#include <vector>

#include "export/common/LongPath.h"

// A folder deeper than MAX_PATH below the temporary folder, made and removed through the
// extended-length form of its path.
class DeepFolder {
public:
    DeepFolder() {
        static int made = 0;
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        top_ = std::wstring(temp) + L"cvnt-deep-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(++made) + L"\\";
        path_ = top_;
        for (int level = 0; level < 3; ++level) {
            path_ += std::wstring(90, static_cast<wchar_t>(L'a' + level)) + L"\\";
            levels_.push_back(path_);
        }
        ::CreateDirectoryW(LongPath::prefixed(top_).c_str(), nullptr);
        for (const std::wstring& level : levels_) ::CreateDirectoryW(LongPath::prefixed(level).c_str(), nullptr);
    }
    ~DeepFolder() {
        for (const std::wstring& file : files_) ::DeleteFileW(LongPath::prefixed(file).c_str());
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
            ::RemoveDirectoryW(LongPath::prefixed(*level).c_str());
        }
        ::RemoveDirectoryW(LongPath::prefixed(top_).c_str());
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The folder, ending in a backslash.
    const std::wstring& path() const { return path_; }
    bool copy(const std::wstring& from, const std::wstring& name) {
        files_.push_back(path_ + name);
        return ::CopyFileW(from.c_str(), LongPath::prefixed(path_ + name).c_str(), FALSE) != 0;
    }

private:
    std::wstring top_;
    std::wstring path_;
    std::vector<std::wstring> levels_;
    std::vector<std::wstring> files_;
};
