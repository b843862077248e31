#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

constexpr const char* kCompany = "Software\\Corvane Tools";
constexpr const wchar_t* kRegister = L"<RemoteSubnets>10.5.0.0:255.255.0.0;</RemoteSubnets>";
// Generous bound against a hang, not a measure.
constexpr DWORD kHangBoundMs = 120000;

// Folder names outside the ANSI code page of the test prefix (1252): Cyrillic "модуль" and
// Japanese "プラグイン".
const std::wstring kCyrillicFolder = L"\x043C\x043E\x0434\x0443\x043B\x044C";
const std::wstring kJapaneseFolder = L"\x30D7\x30E9\x30B0\x30A4\x30F3";
// One folder name of 230 characters: the plug-in's path is then longer than MAX_PATH.
const std::wstring kLongFolder = L"deep" + std::wstring(226, L'd');

std::wstring folderOf(HMODULE module) {
    wchar_t path[4096] = {};
    const DWORD length = ::GetModuleFileNameW(module, path, 4096);
    const std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

bool keyExists(const char* path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

Calls linesOf(const std::wstring& file) {
    Calls lines;
    const HANDLE in = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return lines;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(in, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    ::CloseHandle(in);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The code of "RESULT register <code> <ms>" in the host program's output; -1 without one.
long registerResult(const Calls& output) {
    for (const std::string& line : output) {
        if (line.rfind("RESULT register ", 0) == 0) return std::stol(line.substr(16));
    }
    return -1;
}

// Removes the files of `folder` and then the folder.
void removeFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found = {};
    const HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((folder + found.cFileName).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

enum class Place { Plugin, HostProgram, CurrentFolder, PathFolder, Nowhere };

// Which stand-in of tests/standins is the client library: the plain one, the one that imports
// libraries of the system folder (iphlpapi.dll, version.dll), or the one that imports
// cvntplant.dll, a library planted by the test.
enum class Library { Plain, SystemImports, PlantedImport };

const wchar_t* builtName(Library library) {
    switch (library) {
        case Library::Plain: return L"cvntpcmc.dll";
        case Library::SystemImports: return L"syspcmc.dll";
        case Library::PlantedImport: return L"plntpcmc.dll";
    }
    return L"";
}

// A service whose plug-in sits in a folder of its own: the host program (cvnthost.exe) in
// "host", the plug-in in a folder of the test's naming, started with "current" as its current
// folder and "path" at the front of PATH. A stand-in client library (tests/standins) is copied
// as cvntpcmc.dll into one of them, or into none, and the library it imports may be planted
// into one of them.
class ClientLibrarySearch : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"cvnt-search-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
        log = root + L"calls.log";
        companyExisted = keyExists(kCompany);
        wchar_t path[32767] = {};
        const DWORD length = ::GetEnvironmentVariableW(L"PATH", path, 32767);
        pathBefore = std::wstring(path, length < 32767 ? length : 0);
        ::SetEnvironmentVariableW(L"PATH", (folder(Place::PathFolder) + L";" + pathBefore).c_str());
        ::SetEnvironmentVariableW(L"CVNT_PCMC_LOG", log.c_str());
        ::SetEnvironmentVariableW(L"CVNT_PCMC_LOG_FILE", L"1");
        ::SetEnvironmentVariableW(L"CVNT_PCMC_STATUS", nullptr);
    }
    void TearDown() override {
        ::SetEnvironmentVariableW(L"PATH", pathBefore.c_str());
        ::SetEnvironmentVariableW(L"CVNT_PCMC_LOG", nullptr);
        ::SetEnvironmentVariableW(L"CVNT_PCMC_LOG_FILE", nullptr);
        removeFolders();
        if (!companyExisted) ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kCompany);
    }

    std::wstring folder(Place place) const {
        switch (place) {
            case Place::Plugin: return root + pluginFolder + L"\\";
            case Place::HostProgram: return root + L"host\\";
            case Place::CurrentFolder: return root + L"current\\";
            case Place::PathFolder: return root + L"path\\";
            case Place::Nowhere: break;
        }
        return std::wstring();
    }

    // The plug-in goes into root\<pluginName>, the library into `library`'s place, the library it
    // imports (for Library::PlantedImport) into `plant`'s.
    void makeFolders(const std::wstring& pluginName, Library which, Place library, Place plant = Place::Nowhere) {
        removeFolders();
        pluginFolder = pluginName;
        ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
        for (Place place : kPlaces) ASSERT_TRUE(::CreateDirectoryW(folder(place).c_str(), nullptr));
        const std::wstring built = folderOf(nullptr);
        ASSERT_TRUE(::CopyFileW((built + L"cvntncf.dll").c_str(), (folder(Place::Plugin) + L"cvntncf.dll").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW((built + L"cvnthost.exe").c_str(), (folder(Place::HostProgram) + L"cvnthost.exe").c_str(), FALSE));
        if (library != Place::Nowhere) {
            ASSERT_TRUE(::CopyFileW((built + builtName(which)).c_str(), (folder(library) + L"cvntpcmc.dll").c_str(), FALSE))
                << "no stand-in " << utf8(builtName(which)) << " beside the host tests";
        }
        if (plant != Place::Nowhere) {
            ASSERT_TRUE(::CopyFileW((built + L"cvntplant.dll").c_str(), (folder(plant) + L"cvntplant.dll").c_str(), FALSE));
        }
    }

    void removeFolders() {
        for (Place place : kPlaces) removeFolder(folder(place));
        ::DeleteFileW(log.c_str());
        ::DeleteFileW((root + L"output.txt").c_str());
        ::RemoveDirectoryW(root.c_str());
    }

    // Runs the host program with RegisterRemoteSubnets and returns its output lines.
    Calls runHostProgram() {
        const std::wstring outputFile = root + L"output.txt";
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE output = ::CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) return {"no output file"};
        const std::wstring program = folder(Place::HostProgram) + L"cvnthost.exe";
        std::wstring commandLine =
            L"\"" + program + L"\" \"" + folder(Place::Plugin) + L"cvntncf.dll\" register " + kRegister;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = output;
        startup.hStdError = output;
        PROCESS_INFORMATION process = {};
        const BOOL started = ::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                              folder(Place::CurrentFolder).c_str(), &startup, &process);
        ::CloseHandle(output);
        if (!started) return {"not started"};
        const DWORD waited = ::WaitForSingleObject(process.hProcess, kHangBoundMs);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        if (waited != WAIT_OBJECT_0) return {"still running"};
        return linesOf(outputFile);
    }

    // The log of a run in which the client library in `library` was loaded and asked for a
    // discovery; `plantRan` when the library it imports ran first, from `plant`.
    Calls servedFrom(Place library, Place plant = Place::Nowhere) const {
        Calls lines;
        if (plant != Place::Nowhere) lines.push_back("PlantedLibrary ran file=" + utf8(folder(plant) + L"cvntplant.dll"));
        lines.push_back("PcmInitialize file=" + utf8(folder(library) + L"cvntpcmc.dll"));
        lines.push_back("PcmGetClientId id=0 host=");
        lines.push_back("PcmDiscovery id=4711 transport=NETWORK_TRANSPORT parameters=");
        lines.push_back("PcmUninitialize");
        return lines;
    }

    static constexpr Place kPlaces[] = {Place::Plugin, Place::HostProgram, Place::CurrentFolder, Place::PathFolder};

    std::wstring root;
    std::wstring pluginFolder = L"plugin";
    std::wstring log;
    std::wstring pathBefore;
    bool companyExisted = false;
};

constexpr Place ClientLibrarySearch::kPlaces[];

TEST_F(ClientLibrarySearch, IsLookedForBesideThePluginThenBesideTheHostProgramButNeverInTheCurrentFolder) {
    struct SearchCase {
        const char* what;
        Place library;
        long result;
    };
    const SearchCase cases[] = {
        {"beside the plug-in", Place::Plugin, 0},
        {"beside the host program only", Place::HostProgram, 0},
        {"in the current folder only", Place::CurrentFolder, 126},
        {"along PATH only", Place::PathFolder, 126},
        {"absent", Place::Nowhere, 126},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        makeFolders(L"plugin", Library::Plain, c.library);
        const Calls output = runHostProgram();
        EXPECT_EQ(registerResult(output), c.result) << ::testing::PrintToString(output);
        EXPECT_EQ(linesOf(log), c.result == 0 ? servedFrom(c.library) : Calls{});
    }
}

// The client library's own imports: libraries of the system folder are found wherever the client
// library lies, and so is a library beside it; one in the current folder or along PATH is never
// loaded, and its code never runs in the service's process.
TEST_F(ClientLibrarySearch, ItsImportsComeFromItsOwnFolderAndTheSystemFolderOnly) {
    struct ImportCase {
        const char* what;
        Library library;
        Place libraryAt;
        Place plantAt;
        long result;
    };
    const ImportCase cases[] = {
        {"system imports, beside the host program", Library::SystemImports, Place::HostProgram, Place::Nowhere, 0},
        {"system imports, beside the plug-in", Library::SystemImports, Place::Plugin, Place::Nowhere, 0},
        {"beside the plug-in, its import beside it", Library::PlantedImport, Place::Plugin, Place::Plugin, 0},
        {"beside the host program, its import beside it", Library::PlantedImport, Place::HostProgram,
         Place::HostProgram, 0},
        {"beside the plug-in, its import in the current folder", Library::PlantedImport, Place::Plugin,
         Place::CurrentFolder, 126},
        {"beside the plug-in, its import along PATH", Library::PlantedImport, Place::Plugin, Place::PathFolder, 126},
        {"beside the host program, its import in the current folder", Library::PlantedImport, Place::HostProgram,
         Place::CurrentFolder, 126},
        {"beside the host program, its import along PATH", Library::PlantedImport, Place::HostProgram,
         Place::PathFolder, 126},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.what);
        makeFolders(L"plugin", c.library, c.libraryAt, c.plantAt);
        const Calls output = runHostProgram();
        EXPECT_EQ(registerResult(output), c.result) << ::testing::PrintToString(output);
        EXPECT_EQ(linesOf(log), c.result == 0 ? servedFrom(c.libraryAt, c.plantAt) : Calls{});
    }
}

// The plug-in finds the client library beside itself by its own path, in UTF-16: a folder name
// with no form in the ANSI code page, or a path longer than MAX_PATH, is taken whole.
TEST_F(ClientLibrarySearch, IsFoundBesideAPluginInAnyFolder) {
    struct FolderCase {
        const char* what;
        const std::wstring& name;
    };
    const FolderCase cases[] = {
        {"Cyrillic", kCyrillicFolder},
        {"Japanese", kJapaneseFolder},
        {"deeper than MAX_PATH", kLongFolder},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        makeFolders(c.name, Library::Plain, Place::Plugin);
        ASSERT_GT((folder(Place::Plugin) + L"cvntncf.dll").size(), c.name == kLongFolder ? MAX_PATH : 0u);
        const Calls output = runHostProgram();
        EXPECT_EQ(registerResult(output), 0) << ::testing::PrintToString(output);
        EXPECT_EQ(linesOf(log), servedFrom(Place::Plugin));
    }
}

}  // namespace
