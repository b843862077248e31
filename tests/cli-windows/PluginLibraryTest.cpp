#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PluginLibrary.h"
#include "export/common/LongPath.h"
#include "unit/DeepFolder.h"

namespace {

struct Asked {
    std::wstring file;
    DWORD flags;
    bool operator==(const Asked& other) const { return file == other.file && flags == other.flags; }
};
void PrintTo(const Asked& a, std::ostream* out) { *out << std::string(a.file.begin(), a.file.end()) << " flags " << a.flags; }

std::vector<Asked> asked;

// The loader as Windows has it: an unprefixed path of MAX_PATH characters or more fails with 206,
// whatever the manifest and LongPathsEnabled say; Wine loads such paths either way.
HMODULE WINAPI loadAsWindows(LPCWSTR file, HANDLE, DWORD flags) {
    const std::wstring path(file);
    asked.push_back(Asked{path, flags});
    if (!LongPath::hasPrefix(path) && path.size() >= MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    return ::LoadLibraryExW(file, nullptr, flags);
}

constexpr DWORD kBesideItsPath = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

// The folder of the test program, where the build puts a copy of the plug-in.
std::wstring ownFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

// The paths of these tests are ASCII, so their UTF-8 is their bytes.
std::string utf8(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

class PluginLoad : public ::testing::Test {
protected:
    void SetUp() override {
        asked.clear();
        previous = PluginLibrary::replaceLoadFunction(&loadAsWindows);
    }
    void TearDown() override { PluginLibrary::replaceLoadFunction(previous); }

    PluginLibrary::LoadFunction previous = nullptr;
};

// cvnt loads the plug-in itself (--dll, or the copy in its own folder): deeper than MAX_PATH it
// asks for the prefixed path, which Windows loads.
TEST_F(PluginLoad, APluginAtAPathOfAnyLengthLoads) {
    DeepFolder deep;
    ASSERT_TRUE(deep.copy(ownFolder() + L"cvntncf.dll", L"cvntncf.dll"));
    const std::wstring beside = ownFolder() + L"cvntncf.dll";
    std::wstring detour;
    for (int step = 0; step < 40; ++step) detour += L"detour\\..\\";
    struct PathCase {
        const char* what;
        std::wstring path;
        std::vector<Asked> asked;
    };
    const PathCase cases[] = {
        {"short", beside, {{beside, kBesideItsPath}}},
        {"deeper than MAX_PATH", deep.path() + L"cvntncf.dll", {{L"\\\\?\\" + deep.path() + L"cvntncf.dll", kBesideItsPath}}},
        // Longer than MAX_PATH as written, short once its ".." are resolved.
        {"a long way to a short path", ownFolder() + detour + L"cvntncf.dll", {{beside, kBesideItsPath}}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        std::unique_ptr<PluginApi> plugin;
        try {
            plugin = std::make_unique<PluginLibrary>(utf8(c.path));
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
        ASSERT_TRUE(plugin);
        EXPECT_FALSE(plugin->versionResource().empty());
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
