#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "client/PcmClient.h"
#include "export/common/AnsiText.h"
#include "export/common/LibraryLoader.h"
#include "export/common/LongPath.h"
#include "export/common/ModuleFileName.h"
#include "unit/DeepFolder.h"
#include "unit/TempFolder.h"

namespace {

struct Asked {
    std::wstring file;
    DWORD flags;
    bool operator==(const Asked& other) const { return file == other.file && flags == other.flags; }
};
void PrintTo(const Asked& a, std::ostream* out) { *out << AnsiText::fromWide(a.file) << " flags 0x" << std::hex << a.flags; }

// The loader as Windows has it: an unprefixed path of `refusedFrom` characters or more fails with
// 206 (MAX_PATH in the field reports), whatever the manifest and LongPathsEnabled say. Wine loads
// such paths either way, so under Wine only this stand-in shows the refusal. Every other load goes
// to the real loader, or, for requests that are only looked at, answers with a module that no
// caller uses.
struct WindowsLoader {
    std::vector<Asked> asked;
    std::size_t refusedFrom = MAX_PATH;
    bool realLoads = true;
};
WindowsLoader loader;
const HMODULE kLookedAtOnly = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x20));

HMODULE WINAPI loadAsWindows(LPCWSTR file, HANDLE, DWORD flags) {
    const std::wstring path(file);
    loader.asked.push_back(Asked{path, flags});
    if (!LongPath::hasPrefix(path) && path.size() >= loader.refusedFrom) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    if (!loader.realLoads) return kLookedAtOnly;
    return ::LoadLibraryExW(file, nullptr, flags);
}

constexpr DWORD kBesideItsPath = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

std::wstring currentFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, folder);
    std::wstring path(folder, length);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

// A full path of exactly `length` characters below `start`, ending in `name`.
std::wstring pathOfLength(const std::wstring& start, std::size_t length, const std::wstring& name = L"cvntpcmc.dll") {
    return start + std::wstring(length - start.size() - name.size() - 1, L'p') + L"\\" + name;
}

std::wstring pluginPath;

DWORD WINAPI reportPluginPath(HMODULE, LPWSTR buffer, DWORD size) {
    if (pluginPath.size() >= size) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    pluginPath.copy(buffer, pluginPath.size());
    buffer[pluginPath.size()] = L'\0';
    return static_cast<DWORD>(pluginPath.size());
}

class LongPathLoad : public ::testing::Test {
protected:
    void SetUp() override {
        loader = WindowsLoader();
        previous = LibraryLoader::replaceLoadFunction(&loadAsWindows);
    }
    void TearDown() override { LibraryLoader::replaceLoadFunction(previous); }

    LibraryLoader::LoadFunction previous = nullptr;
};

// What a load by path asks the loader for: the full path, with the prefix from MAX_PATH on, and
// once more with the prefix when the loader refuses a shorter one with 206.
TEST_F(LongPathLoad, APathIsMadeFullAndGetsThePrefixWhereTheLoaderNeedsIt) {
    const std::wstring drive259 = pathOfLength(L"C:\\Tools\\", 259);
    const std::wstring drive260 = pathOfLength(L"C:\\Tools\\", 260);
    const std::wstring share300 = pathOfLength(L"\\\\server\\share\\", 300);
    const std::wstring deep = pathOfLength(L"C:\\Tools\\", 300);
    const std::wstring drive230 = pathOfLength(L"C:\\Tools\\", 230);
    struct PathCase {
        const char* what;
        std::wstring path;
        std::size_t refusedFrom;
        std::vector<Asked> asked;
    };
    const PathCase cases[] = {
        {"short", L"C:\\Tools\\cvntpcmc.dll", MAX_PATH, {{L"C:\\Tools\\cvntpcmc.dll", kBesideItsPath}}},
        {"259 characters", drive259, MAX_PATH, {{drive259, kBesideItsPath}}},
        {"260 characters", drive260, MAX_PATH, {{L"\\\\?\\" + drive260, kBesideItsPath}}},
        {"a share", share300, MAX_PATH, {{L"\\\\?\\UNC\\" + share300.substr(2), kBesideItsPath}}},
        // The prefix allows no relative parts: they are resolved before it is given.
        {"'/' and '..'", L"C:/Tools/other/../" + deep.substr(9), MAX_PATH, {{L"\\\\?\\" + deep, kBesideItsPath}}},
        {"relative", L"plug-ins\\cvntpcmc.dll", MAX_PATH, {{currentFolder() + L"plug-ins\\cvntpcmc.dll", kBesideItsPath}}},
        {"prefixed already", L"\\\\?\\" + deep, MAX_PATH, {{L"\\\\?\\" + deep, kBesideItsPath}}},
        {"refused below MAX_PATH", drive230, 200,
         {{drive230, kBesideItsPath}, {L"\\\\?\\" + drive230, kBesideItsPath}}},
    };
    loader.realLoads = false;
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        loader.asked.clear();
        loader.refusedFrom = c.refusedFrom;
        EXPECT_EQ(LibraryLoader::loadFromPath(c.path), kLookedAtOnly);
        EXPECT_EQ(loader.asked, c.asked);
    }
}

// The plug-in's caller: the service's client library beside a plug-in deeper than MAX_PATH loads
// from there, where Windows would refuse the unprefixed path and the search would go on to the
// copy beside the host program.
TEST_F(LongPathLoad, TheClientLibraryBesideAPluginDeeperThanMaxPathLoads) {
    DeepFolder deep;
    ASSERT_GT((deep.path() + L"cvntncf.dll").size(), static_cast<std::size_t>(MAX_PATH));
    ASSERT_TRUE(deep.copy(AnsiText::toWide(executableFolder()) + L"cvntpcmc.dll", L"cvntpcmc.dll"));
    TempFolder logs("deep-log");
    const std::string log = logs / "calls.log";
    ::SetEnvironmentVariableA("CVNT_PCMC_LOG", log.c_str());

    // The plug-in, as the system names it, lies in the deep folder.
    pluginPath = deep.path() + L"cvntncf.dll";
    const ModuleFileName::QueryFunction previousQuery = ModuleFileName::replaceQueryFunction(&reportPluginPath);
    {
        PcmClient client(nullptr, "", false);
        ModuleFileName::replaceQueryFunction(previousQuery);
        EXPECT_EQ(client.PcmDiscovery("NETWORK_TRANSPORT", ""), 0u);
    }
    ::SetEnvironmentVariableA("CVNT_PCMC_LOG", nullptr);
    EXPECT_EQ(loader.asked, (std::vector<Asked>{{L"\\\\?\\" + deep.path() + L"cvntpcmc.dll", kBesideItsPath}}));
    std::ifstream calls(log);
    std::string first;
    std::getline(calls, first);
    EXPECT_EQ(first.rfind("PcmInitialize", 0), 0u) << first;
}

}  // namespace
