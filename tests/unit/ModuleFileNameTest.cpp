#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "client/PcmClient.h"
#include "export/common/AnsiText.h"
#include "export/common/LibraryLoader.h"
#include "export/common/ModuleFileName.h"
#include "settings/Localize.h"

namespace {

// How GetModuleFileNameW cuts a path that does not fit, as Microsoft documents it: from Windows
// Vista on the result is the buffer's size, the text is cut to size - 1 characters and a NUL,
// and the last error is ERROR_INSUFFICIENT_BUFFER; on Windows XP the result is the size too,
// but the buffer is filled without a NUL and the last error stays ERROR_SUCCESS.
enum class Cut { Vista, WindowsXp };

struct Reported {
    std::wstring path;
    Cut cut = Cut::Vista;
    DWORD failure = 0;  // when not 0: the query fails with this error
    std::vector<DWORD> sizes;
};
Reported reported;

DWORD WINAPI reportPath(HMODULE, LPWSTR buffer, DWORD size) {
    reported.sizes.push_back(size);
    if (reported.failure != 0) {
        ::SetLastError(reported.failure);
        return 0;
    }
    const std::wstring& path = reported.path;
    if (path.size() < size) {
        path.copy(buffer, path.size());
        buffer[path.size()] = L'\0';
        ::SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    if (reported.cut == Cut::WindowsXp) {
        path.copy(buffer, size);
        ::SetLastError(ERROR_SUCCESS);
        return size;
    }
    path.copy(buffer, size - 1);
    buffer[size - 1] = L'\0';
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// A full path of `length` characters whose file name is `name`.
std::wstring pathOfLength(std::size_t length, const std::wstring& name = L"cvntncf.dll") {
    const std::wstring start = L"C:\\";
    const std::wstring end = L"\\" + name;
    if (length <= start.size() + end.size()) return (start + name).substr(0, length);
    return start + std::wstring(length - start.size() - end.size(), L'f') + end;
}

class ModuleFileNameSeam : public ::testing::Test {
protected:
    void SetUp() override {
        reported = Reported();
        previous = ModuleFileName::replaceQueryFunction(&reportPath);
    }
    void TearDown() override { ModuleFileName::replaceQueryFunction(previous); }

    ModuleFileName::QueryFunction previous = nullptr;
};

TEST_F(ModuleFileNameSeam, APathOfAnyLengthComesWholeWhicheverWayTheSystemCutsIt) {
    struct LengthCase {
        std::size_t length;
        Cut cut;
    };
    const LengthCase cases[] = {
        {20, Cut::Vista},    {20, Cut::WindowsXp},   {259, Cut::Vista},   {259, Cut::WindowsXp},
        {260, Cut::Vista},   {260, Cut::WindowsXp},  {261, Cut::Vista},   {261, Cut::WindowsXp},
        {700, Cut::Vista},   {700, Cut::WindowsXp},  {32767, Cut::Vista}, {32767, Cut::WindowsXp},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.cut == Cut::Vista ? " Vista" : " XP"));
        reported.path = pathOfLength(c.length);
        reported.cut = c.cut;
        reported.sizes.clear();
        std::wstring path;
        ASSERT_TRUE(ModuleFileName::of(nullptr, path));
        EXPECT_EQ(path.size(), c.length);
        EXPECT_EQ(path, reported.path);
        EXPECT_EQ(reported.sizes.front(), static_cast<DWORD>(MAX_PATH));
        EXPECT_GT(reported.sizes.back(), c.length);  // asked again until the path fit with its NUL
    }
}

TEST_F(ModuleFileNameSeam, AFailedQueryOrAPathBeyondTheLongestGivesNoPathAndTheError) {
    std::wstring path = L"kept";
    reported.failure = ERROR_MOD_NOT_FOUND;
    EXPECT_FALSE(ModuleFileName::of(nullptr, path));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(path, L"kept");

    // No module has so long a path; a query that always cuts still ends.
    reported = Reported();
    reported.path = pathOfLength(ModuleFileName::kLongestPath + 10);
    EXPECT_FALSE(ModuleFileName::of(nullptr, path));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(reported.sizes.back(), ModuleFileName::kLongestPath);
    EXPECT_EQ(path, L"kept");
}

// The plug-in's folder, its local id and the client library's path come from the whole path,
// however long: cut at 260 characters they would name another folder and another file.
TEST_F(ModuleFileNameSeam, ThePluginsFolderAndNameComeFromItsWholePath) {
    struct PluginCase {
        std::size_t length;
        Cut cut;
        const wchar_t* name;
        const char* localId;
        const char* library;
    };
    const PluginCase cases[] = {
        {300, Cut::Vista, L"cvntncf.dll", "cvnt", "cvntpcmc.dll"},
        {300, Cut::WindowsXp, L"CVNTNCF.DLL", "cvnt", "CVNTpcmc.dll"},
        {1000, Cut::Vista, L"bqxxncf.dll", "bqxx", "bqxxpcmc.dll"},
        {261, Cut::WindowsXp, L"cvntncf.dll", "cvnt", "cvntpcmc.dll"},
    };
    for (const PluginCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + AnsiText::fromWide(c.name));
        reported.path = pathOfLength(c.length, c.name);
        reported.cut = c.cut;
        const std::wstring folder = reported.path.substr(0, reported.path.size() - std::wstring(c.name).size());

        PcmClient client(nullptr, "", false);
        EXPECT_EQ(client.getLibraryName(), c.library);
        EXPECT_EQ(client.getLibraryPath(), folder + AnsiText::toWide(c.library));

        char id[5] = {};
        ASSERT_TRUE(Localize::GetLocalId(nullptr, id));
        EXPECT_STREQ(id, c.localId);

        EXPECT_EQ(LibraryLoader::hostProgramFolderRequest("cvntpcmc.dll", false).file, folder + L"cvntpcmc.dll");
    }
}

// Outside the ANSI code page (1252 in the test prefix) a folder has no 8-bit form; the path in
// UTF-16 keeps it, and the names made of the ASCII file name stay as they were.
TEST_F(ModuleFileNameSeam, AFolderOutsideTheAnsiCodePageIsKeptInTheLibrarysPath) {
    const std::wstring folder = L"C:\\\x043C\x043E\x0434\x0443\x043B\x044C\\\x30D7\x30E9\\";
    reported.path = folder + L"cvntncf.dll";
    PcmClient client(nullptr, "", false);
    EXPECT_EQ(client.getLibraryName(), "cvntpcmc.dll");
    EXPECT_EQ(client.getLibraryPath(), folder + L"cvntpcmc.dll");
    char id[5] = {};
    ASSERT_TRUE(Localize::GetLocalId(nullptr, id));
    EXPECT_STREQ(id, "cvnt");
    // A file name outside the code page is taken in the code page, as the "A" calls give it.
    reported.path = L"C:\\x\\\x043C\x043E\x0434\x0443ncf.dll";
    PcmClient cyrillicName(nullptr, "", false);
    EXPECT_EQ(cyrillicName.getLibraryName(), "????pcmc.dll");
}

TEST(AnsiText, ConvertsInTheAnsiCodePageBothWays) {
    EXPECT_EQ(AnsiText::toWide("C:\\cvnt\\cvntpcmc.dll"), L"C:\\cvnt\\cvntpcmc.dll");
    EXPECT_EQ(AnsiText::fromWide(L"C:\\cvnt\\cvntpcmc.dll"), "C:\\cvnt\\cvntpcmc.dll");
    EXPECT_EQ(AnsiText::toWide(""), L"");
    EXPECT_EQ(AnsiText::fromWide(L""), "");
    ASSERT_EQ(::GetACP(), 1252u) << "the test prefix is expected to have the Western code page";
    EXPECT_EQ(AnsiText::fromWide(L"\x00C4"), "\xC4");  // in 1252
    EXPECT_EQ(AnsiText::toWide("\xC4"), L"\x00C4");
    EXPECT_EQ(AnsiText::fromWide(L"\x043C"), "?");  // outside it
}

}  // namespace
