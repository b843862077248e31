#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

constexpr const char* kCompany = "Software\\Corvane Tools";
constexpr const char* kRegister = "<RemoteSubnets>10.5.0.0:255.255.0.0;</RemoteSubnets>";
// Generous bound against a hang, not a measure.
constexpr DWORD kHangBoundMs = 120000;

std::string folderOf(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    const std::string full(path, length);
    return full.substr(0, full.find_last_of('\\') + 1);
}

bool keyExists(const char* path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

Calls linesOf(const std::string& file) {
    Calls lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The code of "RESULT register <code> <ms>" in the host program's output; -1 without one.
long registerResult(const Calls& output) {
    for (const std::string& line : output) {
        if (line.rfind("RESULT register ", 0) == 0) return std::stol(line.substr(16));
    }
    return -1;
}

enum class Place { Plugin, HostProgram, CurrentFolder, Nowhere };

// A service whose plug-in sits in a folder of its own: the host program (cvnthost.exe) in
// "host", the plug-in in "plugin", started with "current" as its current folder. The stand-in
// client library (tests/standins) is copied into one of them, or into none.
class ClientLibrarySearch : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        root = std::string(temp) + "cvnt-search-" + std::to_string(::GetCurrentProcessId()) + "\\";
        log = root + "calls.log";
        companyExisted = keyExists(kCompany);
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG", log.c_str());
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG_FILE", "1");
        ::SetEnvironmentVariableA("CVNT_PCMC_STATUS", nullptr);
    }
    void TearDown() override {
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG", nullptr);
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG_FILE", nullptr);
        removeFolders();
        if (!companyExisted) ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kCompany);
    }

    std::string folder(Place place) const {
        switch (place) {
            case Place::Plugin: return root + "plugin\\";
            case Place::HostProgram: return root + "host\\";
            case Place::CurrentFolder: return root + "current\\";
            case Place::Nowhere: break;
        }
        return std::string();
    }

    void makeFolders(Place library) {
        removeFolders();
        ASSERT_TRUE(::CreateDirectoryA(root.c_str(), nullptr));
        for (Place place : {Place::Plugin, Place::HostProgram, Place::CurrentFolder}) {
            ASSERT_TRUE(::CreateDirectoryA(folder(place).c_str(), nullptr));
        }
        const std::string built = folderOf(nullptr);
        ASSERT_TRUE(::CopyFileA((built + "cvntncf.dll").c_str(), (folder(Place::Plugin) + "cvntncf.dll").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileA((built + "cvnthost.exe").c_str(), (folder(Place::HostProgram) + "cvnthost.exe").c_str(), FALSE));
        if (library != Place::Nowhere) {
            ASSERT_TRUE(::CopyFileA((built + "cvntpcmc.dll").c_str(), (folder(library) + "cvntpcmc.dll").c_str(), FALSE));
        }
    }

    void removeFolders() {
        for (Place place : {Place::Plugin, Place::HostProgram, Place::CurrentFolder}) {
            for (const char* file : {"cvntncf.dll", "cvnthost.exe", "cvntpcmc.dll"}) {
                ::DeleteFileA((folder(place) + file).c_str());
            }
            ::RemoveDirectoryA(folder(place).c_str());
        }
        ::DeleteFileA(log.c_str());
        ::DeleteFileA((root + "output.txt").c_str());
        ::RemoveDirectoryA(root.c_str());
    }

    // Runs the host program with RegisterRemoteSubnets and returns its output lines.
    Calls runHostProgram() {
        const std::string outputFile = root + "output.txt";
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE output = ::CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) return {"no output file"};
        const std::string program = folder(Place::HostProgram) + "cvnthost.exe";
        std::string commandLine = "\"" + program + "\" \"" + folder(Place::Plugin) + "cvntncf.dll\" register " + kRegister;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        startup.hStdError = output;
        PROCESS_INFORMATION process = {};
        const BOOL started = ::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                              folder(Place::CurrentFolder).c_str(), &startup, &process);
        ::CloseHandle(output);
        if (!started) return {"not started"};
        const DWORD waited = ::WaitForSingleObject(process.hProcess, kHangBoundMs);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        if (waited != WAIT_OBJECT_0) return {"still running"};
        return linesOf(outputFile);
    }

    std::string root;
    std::string log;
    bool companyExisted = false;
};

TEST_F(ClientLibrarySearch, IsLookedForBesideThePluginThenBesideTheHostProgramButNeverInTheCurrentFolder) {
    struct SearchCase {
        const char* what;
        Place library;
        long result;
        bool ran;
    };
    const SearchCase cases[] = {
        {"beside the plug-in", Place::Plugin, 0, true},
        {"beside the host program only", Place::HostProgram, 0, true},
        {"in the current folder only", Place::CurrentFolder, 126, false},
        {"absent", Place::Nowhere, 126, false},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        makeFolders(c.library);
        const Calls output = runHostProgram();
        EXPECT_EQ(registerResult(output), c.result) << ::testing::PrintToString(output);
        const Calls expected =
            c.ran ? Calls{"PcmInitialize file=" + folder(c.library) + "cvntpcmc.dll", "PcmGetClientId id=0 host=",
                          "PcmDiscovery id=4711 transport=NETWORK_TRANSPORT parameters=", "PcmUninitialize"}
                  : Calls{};
        EXPECT_EQ(linesOf(log), expected);
    }
}

}  // namespace
