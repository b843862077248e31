#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "client/PcmClient.h"
#include "export/common/AnsiText.h"
#include "export/common/LibraryLoader.h"
#include "net/Exception.h"
#include "settings/IpLibrary.h"
#include "unit/TempFolder.h"

// Found by argument-dependent look-up, so beside the request's own class.
bool operator==(const LibraryLoader::Request& a, const LibraryLoader::Request& b) {
    return a.file == b.file && a.flags == b.flags;
}
void PrintTo(const LibraryLoader::Request& r, std::ostream* out) {
    *out << AnsiText::fromWide(r.file) << " flags 0x" << std::hex << r.flags;
}

namespace {

using Request = LibraryLoader::Request;

std::vector<Request> asked;

// Records what a load asks for and refuses it, so that nothing is loaded or called.
HMODULE WINAPI refuse(LPCWSTR file, HANDLE, DWORD flags) {
    asked.push_back(Request{file, flags});
    ::SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

std::wstring systemFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path, length) + L"\\";
}

constexpr DWORD kBesideHostProgram = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
constexpr DWORD kBesideItsPath = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

class SystemLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        asked.clear();
        previous = LibraryLoader::replaceLoadFunction(&refuse);
    }
    void TearDown() override { LibraryLoader::replaceLoadFunction(previous); }

    LibraryLoader::LoadFunction previous = nullptr;
};

// Under Wine the built-in libraries load whatever lies in the other folders, so what counts is
// what the load asks for: the system folder and nothing else.
TEST_F(SystemLibraries, TheSocketLibraryIsAskedForInTheSystemFolderOnly) {
    ASSERT_EQ(::GetModuleHandleA("ws2_32.dll"), nullptr) << "the test process has the socket library already";
    EXPECT_THROW(IpLibrary::getInstance(), Exception);
    EXPECT_EQ(asked, (std::vector<Request>{{systemFolder() + L"ws2_32.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}}));
}

TEST_F(SystemLibraries, TheNetworkingLibraryIsAskedForInTheSystemFolderOnly) {
    PcmClient client(nullptr, "\\\\cvnt-no-such-host", false);
    EXPECT_EQ(client.checkHost(), static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(asked, (std::vector<Request>{{systemFolder() + L"mpr.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}}));
}

// Each of the three places is asked for with the folders of that place and the system folder,
// for the client library and for what it imports; none lets the loader look anywhere else.
TEST_F(SystemLibraries, TheClientLibraryAndItsImportsAreAskedForInTheirPlacesAndTheSystemFolderOnly) {
    {
        PcmClient client(nullptr, "", false);  // the test executable, cvnt_unit_tests.exe, is the "plug-in"
        EXPECT_EQ(client.PcmDiscovery("NETWORK_TRANSPORT", ""), static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_EQ(asked, (std::vector<Request>{{AnsiText::toWide(executableFolder()) + L"cvntpcmc.dll", kBesideItsPath},
                                           {L"cvntpcmc.dll", kBesideHostProgram},
                                           {systemFolder() + L"cvntpcmc.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}}));
}

TEST(LibraryRequests, NameTheirFoldersWithOrWithoutTheSearchFlags) {
    const std::wstring elsewhere = L"C:\\Program Files\\Service\\plug-ins\\cvntpcmc.dll";
    struct RequestCase {
        const char* what;
        Request request;
        Request expected;
    };
    const RequestCase cases[] = {
        // By its full path with the flags too: a bare name would find a copy loaded from elsewhere.
        {"system, flags", LibraryLoader::systemFolderRequest("mpr.dll", true),
         {systemFolder() + L"mpr.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}},
        {"system, no flags", LibraryLoader::systemFolderRequest("mpr.dll", false),
         {systemFolder() + L"mpr.dll", LOAD_WITH_ALTERED_SEARCH_PATH}},
        {"host program, flags", LibraryLoader::hostProgramFolderRequest("mpr.dll", true), {L"mpr.dll", kBesideHostProgram}},
        {"host program, no flags", LibraryLoader::hostProgramFolderRequest("mpr.dll", false),
         {AnsiText::toWide(executableFolder()) + L"mpr.dll", LOAD_WITH_ALTERED_SEARCH_PATH}},
        {"full path, flags", LibraryLoader::pathRequest(elsewhere, true), {elsewhere, kBesideItsPath}},
        {"full path, no flags", LibraryLoader::pathRequest(elsewhere, false), {elsewhere, LOAD_WITH_ALTERED_SEARCH_PATH}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.request, c.expected);
    }
    EXPECT_TRUE(LibraryLoader::hasSearchFlags());  // Wine's loader has them
}

}  // namespace
