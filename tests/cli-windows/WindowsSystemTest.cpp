// The plain system calls of cvnt.exe: registry values below HKEY_LOCAL_MACHINE (register --show
// and --clear) and files by wide paths (--targets, --xlsx).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "WindowsSystem.h"
#include "os/OwnedHandle.h"
#include "os/OwnedKey.h"

namespace {

// Runs windowsSystem's registry and file calls against the real system and compares both the
// returned code and what the output string holds afterwards. Each test first sets up its own state
// through a scoped object, a key below HKEY_LOCAL_MACHINE or a folder below the temporary folder,
// whose destructor takes it away again even when an assertion ends the test early. The read tables
// hand in a string preset to this text, so a failed read that touches its output shows up.
const char* const kUnchanged = "(unchanged)";

// A key of values of every kind below HKEY_LOCAL_MACHINE, removed again at the end.
class MachineKey {
public:
    // The process id keeps two runs at the same time from sharing a key. A failed creation, as
    // without the rights to write below HKEY_LOCAL_MACHINE, is not reported here: it shows in the
    // first set(), which the test asserts.
    MachineKey() : path_("Software\\cvnt-tests\\WindowsSystem-" + std::to_string(::GetCurrentProcessId())) {
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                          nullptr);
    }
    ~MachineKey() {
        // Windows keeps a deleted key until its last handle is closed, so the handle goes first.
        key_.reset();
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, path_.c_str());
    }
    MachineKey(const MachineKey&) = delete;
    MachineKey& operator=(const MachineKey&) = delete;

    const std::string& path() const { return path_; }
    // The size counts bytes; for text the caller includes the NUL or, on purpose, leaves it out.
    bool set(const char* name, DWORD type, const void* data, DWORD size) {
        return ::RegSetValueExA(key_.get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    }

private:
    std::string path_;
    OwnedKey key_;
};

TEST(WindowsSystem, ReadsAndDeletesTextValuesOfTheMachine) {
    MachineKey key;
    const std::string search = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>";
    const std::string longText(1000, 'r');
    const DWORD number = 7;
    ASSERT_TRUE(key.set("Search", REG_SZ, search.c_str(), static_cast<DWORD>(search.size() + 1)));
    ASSERT_TRUE(key.set("NoNul", REG_SZ, "abc", 3));  // written without its NUL
    // Twelve characters and the NUL make 13 bytes; the read must return the text unexpanded, with
    // its percent signs.
    ASSERT_TRUE(key.set("Expand", REG_EXPAND_SZ, "%SystemRoot%", 13));
    ASSERT_TRUE(key.set("Number", REG_DWORD, &number, sizeof number));
    ASSERT_TRUE(key.set("Long", REG_SZ, longText.c_str(), static_cast<DWORD>(longText.size() + 1)));
    struct ReadCase {
        std::string key;
        const char* name;
        std::uint32_t code;
        std::string text;
    };
    const ReadCase reads[] = {
        {key.path(), "Search", 0, search},
        {key.path(), "NoNul", 0, "abc"},
        {key.path(), "Expand", 0, "%SystemRoot%"},
        {key.path(), "Long", 0, longText},  // beyond the first buffer
        {key.path(), "Number", ERROR_INVALID_DATA, kUnchanged},
        {key.path(), "Missing", ERROR_FILE_NOT_FOUND, kUnchanged},
        {key.path() + "\\Missing", "Search", ERROR_FILE_NOT_FOUND, kUnchanged},
    };
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.key + " " + c.name);
        std::string text = kUnchanged;
        EXPECT_EQ(windowsSystem::readMachineText(c.key, c.name, text), c.code);
        EXPECT_EQ(text, c.text);
    }
    struct DeleteCase {
        std::string key;
        const char* name;
        std::uint32_t code;
    };
    const DeleteCase deletes[] = {
        {key.path(), "Search", 0},
        {key.path(), "Search", ERROR_FILE_NOT_FOUND},  // gone already
        {key.path() + "\\Missing", "Search", ERROR_FILE_NOT_FOUND},
    };
    for (const DeleteCase& c : deletes) {
        SCOPED_TRACE(c.key + " " + c.name);
        EXPECT_EQ(windowsSystem::deleteMachineValue(c.key, c.name), c.code);
    }
    std::string text;
    EXPECT_EQ(windowsSystem::readMachineText(key.path(), "Search", text), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(windowsSystem::readMachineText(key.path(), "NoNul", text), 0u);  // the others stay
}

// A folder below the temporary folder whose name the ANSI code page cannot write.
class WideFolder {
public:
    WideFolder() {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its path with a backslash, and this one ends with one too, so a file
        // name can simply be appended.
        path_ = std::wstring(temp) + L"cvnt-\u041f\u0440\u0438\u043d\u0442\u0435\u0440-\u6771\u4eac-" +
                std::to_wstring(::GetCurrentProcessId()) + L"\\";
        ::CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~WideFolder() {
        // RemoveDirectoryW takes only an empty folder, so a test that creates another file here
        // must add its name to this list. Deleting a file that was never made just fails and is
        // ignored.
        for (const wchar_t* name : {L"targets.txt", L"big.bin"}) ::DeleteFileW((path_ + name).c_str());
        ::RemoveDirectoryW(path_.c_str());
    }
    WideFolder(const WideFolder&) = delete;
    WideFolder& operator=(const WideFolder&) = delete;

    // The UTF-8 path of `name` in the folder.
    std::string file(const wchar_t* name) const {
        const std::wstring wide = path_ + name;
        return windowsSystem::utf8Of(wide.c_str(), wide.size());
    }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

TEST(WindowsSystem, ReadsAndWritesFilesByWidePaths) {
    WideFolder folder;
    // Mixed line ends and a two-byte UTF-8 letter show that the bytes come back untranslated.
    const std::string content = "10.20.3.0/24\r\n# B\xc3\xbcro\nsweep 10.20.4.0/24\n";
    std::uint32_t code = 0;
    ASSERT_TRUE(windowsSystem::writeFile(folder.file(L"targets.txt"), content, code)) << code;
    {
        // Beyond the bound: an empty file made longer by its end, without writing 64 MiB.
        const OwnedHandle big(nullIfInvalid(::CreateFileW((folder.path() + L"big.bin").c_str(), GENERIC_WRITE, 0,
                                                          nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
        ASSERT_TRUE(big);
        LARGE_INTEGER size{};
        // 64 * 1,048,576 + 1 = 67,108,865 bytes, one more than 64 MiB.
        size.QuadPart = (64ll << 20) + 1;
        ASSERT_TRUE(::SetFilePointerEx(big.get(), size, nullptr, FILE_BEGIN));
        // Moving the pointer leaves the size alone; this call sets it. The end of the block then
        // closes the handle, which was opened without sharing and would otherwise make the read
        // below fail for that reason instead of the size.
        ASSERT_TRUE(::SetEndOfFile(big.get()));
    }
    struct FileCase {
        const char* what;
        std::string path;
        bool read;
        std::uint32_t code;
        std::string content;
    };
    // The folder's row drops the trailing backslash, so the path names the folder like a file;
    // Windows refuses to open it that way with access denied.
    const FileCase cases[] = {
        {"written, read back", folder.file(L"targets.txt"), true, 0, content},
        {"missing", folder.file(L"missing.txt"), false, ERROR_FILE_NOT_FOUND, kUnchanged},
        {"a folder", windowsSystem::utf8Of(folder.path().c_str(), folder.path().size() - 1), false,
         ERROR_ACCESS_DENIED, kUnchanged},
        {"larger than 64 MiB", folder.file(L"big.bin"), false, ERROR_FILE_TOO_LARGE, kUnchanged},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string read = kUnchanged;
        std::uint32_t failure = 0;
        EXPECT_EQ(windowsSystem::readFile(c.path, read, failure), c.read);
        EXPECT_EQ(failure, c.code);
        EXPECT_EQ(read, c.content);
    }
    // The folder in between does not exist and is not created, hence path not found rather than
    // file not found.
    EXPECT_FALSE(windowsSystem::writeFile(folder.file(L"missing\\t.xlsx"), content, code));
    EXPECT_EQ(code, static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
