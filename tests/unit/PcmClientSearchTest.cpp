#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "client/PcmClient.h"
#include "unit/TempFolder.h"

namespace {

// No module has this handle, so the plug-in's own file name cannot be read.
const HMODULE kUnknownModule = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x10));

std::vector<std::string> linesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Without the plug-in's own file name the library is "pcmc.dll", and there is no folder of the
// plug-in to look in: a copy of that name in the current folder is never loaded.
TEST(PcmClientSearch, WithoutThePluginsNameTheCurrentFolderIsNotSearched) {
    TempFolder current("current");
    const std::string log = current / "calls.log";
    ASSERT_TRUE(current.copy(executableFolder() + "cvntpcmc.dll", "pcmc.dll"));
    char before[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, before);
    ASSERT_TRUE(::SetCurrentDirectoryA(current.path().c_str()));
    ::SetEnvironmentVariableA("CVNT_PCMC_LOG", log.c_str());
    {
        PcmClient client(kUnknownModule, std::string(), false);
        EXPECT_EQ(client.getLibraryName(), "pcmc.dll");
        EXPECT_EQ(client.getLibraryPath(), L"");
        EXPECT_EQ(client.PcmDiscovery("NETWORK_TRANSPORT", ""), static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
        EXPECT_FALSE(client.isLibraryLoaded());
    }
    EXPECT_EQ(linesOf(log), std::vector<std::string>{});
    ::SetEnvironmentVariableA("CVNT_PCMC_LOG", nullptr);
    ::SetCurrentDirectoryA(before);
}

}  // namespace
