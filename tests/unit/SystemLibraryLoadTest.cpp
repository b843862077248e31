#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "client/PcmClient.h"
#include "export/common/LibraryLoader.h"
#include "net/Exception.h"
#include "settings/IpLibrary.h"
#include "unit/TempFolder.h"

// Found by argument-dependent look-up, so beside the request's own class.
bool operator==(const LibraryLoader::Request& a, const LibraryLoader::Request& b) {
    return a.file == b.file && a.flags == b.flags;
}
void PrintTo(const LibraryLoader::Request& r, std::ostream* out) { *out << r.file << " flags 0x" << std::hex << r.flags; }

namespace {

using Request = LibraryLoader::Request;

std::vector<Request> asked;

// Records what a load asks for and refuses it, so that nothing is loaded or called.
HMODULE WINAPI refuse(LPCSTR file, HANDLE, DWORD flags) {
    asked.push_back(Request{file, flags});
    ::SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

std::string systemFolder() {
    char path[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryA(path, MAX_PATH);
    return std::string(path, length) + "\\";
}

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
    EXPECT_EQ(asked, (std::vector<Request>{{"ws2_32.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}}));
}

TEST_F(SystemLibraries, TheNetworkingLibraryIsAskedForInTheSystemFolderOnly) {
    PcmClient client(nullptr, "\\\\cvnt-no-such-host", false);
    EXPECT_EQ(client.checkHost(), static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(asked, (std::vector<Request>{{"mpr.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}}));
}

TEST(LibraryRequests, NameTheOneFolderWithOrWithoutTheSearchFlags) {
    struct RequestCase {
        const char* what;
        Request (*request)(const std::string&, bool);
        bool searchFlags;
        Request expected;
    };
    const RequestCase cases[] = {
        {"system, flags", &LibraryLoader::systemFolderRequest, true, {"mpr.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}},
        {"system, no flags", &LibraryLoader::systemFolderRequest, false,
         {systemFolder() + "mpr.dll", LOAD_WITH_ALTERED_SEARCH_PATH}},
        {"host program, flags", &LibraryLoader::hostProgramFolderRequest, true,
         {"mpr.dll", LOAD_LIBRARY_SEARCH_APPLICATION_DIR}},
        {"host program, no flags", &LibraryLoader::hostProgramFolderRequest, false,
         {executableFolder() + "mpr.dll", LOAD_WITH_ALTERED_SEARCH_PATH}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.request("mpr.dll", c.searchFlags), c.expected);
    }
    EXPECT_TRUE(LibraryLoader::hasSearchFlags());  // Wine's loader has them
}

}  // namespace
