/*
 * Checks how the registry path of a plug-in is derived from the name of its module. The first four
 * characters of the file name, in lower case, form the local id; its first two select a brand row
 * and with it the company key; key and id together give the base path and the shared and local
 * areas below it. The static functions are tested with plain texts first, then with real modules,
 * and last through the single instance.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "settings/Localize.h"
#include "unit/TempFolder.h"

namespace {

TEST(Localize, TheLocalIdIsTheFirstFourCharactersOfTheFileNameInLowerCase) {
    struct IdCase {
        const char* path;
        const char* id;
    };
    // In the last row the byte C4 stays as it is while BCD is lowered, so the result does not
    // depend on a locale. The literal is split because a hexadecimal escape would otherwise take
    // in the B, C and D after it.
    const IdCase cases[] = {
        {"Z:\\work\\build\\cvntncf.dll", "cvnt"},
        {"Z:\\work\\build\\CVNTNCF.DLL", "cvnt"},          // capitals give the same id
        {"C:\\Program Files\\CvNt\\CvNtNcf.dll", "cvnt"},
        {"C:\\WINDOWS\\abc", "abc"},                        // shorter than four: all of it
        {"C:\\dir\\ab.dll", "ab.d"},
        {"C:\\dir.with.dots\\xyzwq.dll", "xyzw"},           // only the part after the last backslash
        {"nodir.dll", "nodi"},
        {"C:\\dir\\", ""},
        {"C:\\dir/sub/abcdef.dll", "dir/"},                 // only a backslash separates names
        {"C:\\d\\\xC4" "BCD.dll", "\xC4" "bcd"},             // only A to Z are lowered
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Localize::localIdOf(c.path), c.id);
    }
}

TEST(Localize, TheBrandCodeSelectsTheFirstMatchingRowWithoutRegardToCase) {
    struct BrandCase {
        const char* localId;
        const char* companyKey;
    };
    // Two characters are compared, so an id of one character or none finds no row and gets the
    // fallback.
    const BrandCase cases[] = {
        {"cvnt", "Corvane Tools"},         // the first of the two "cv" rows
        {"CVnt", "Corvane Tools"},
        {"bqxx", "Belquist Imaging"},
        {"BQxx", "Belquist Imaging"},
        {"wxab", "Wexford Document Group"},  // the last row
        {"zz01", "Corvane Tools"},         // no row: the fallback
        {"c", "Corvane Tools"},
        {"", "Corvane Tools"},
    };
    for (const BrandCase& c : cases) {
        SCOPED_TRACE(c.localId);
        EXPECT_EQ(Localize::companyKeyOf(c.localId), c.companyKey);
    }
    // Two rows with the same code in different case show that order decides and case does not; the
    // count is passed along because a pointer does not carry it.
    const BrandRow rows[] = {
        {"AB", "Upper First", 0, "Upper"},
        {"ab", "Lower Second", 0, "Lower"},
        {"c", "Short Code", 0, "Short"},
    };
    EXPECT_EQ(Localize::companyKeyOf("abcd", rows, 3), "Upper First");
    EXPECT_EQ(Localize::companyKeyOf("aBcd", rows, 3), "Upper First");
    EXPECT_EQ(Localize::companyKeyOf("cxyz", rows, 3), Localize::kFallbackCompanyKey);  // a one-letter code matches nothing
    // Starting at the second row removes the upper-case match, so the same id now falls to the
    // next row that fits.
    EXPECT_EQ(Localize::companyKeyOf("abcd", rows + 1, 2), "Lower Second");
}

TEST(Localize, TheBrandTableHasSixteenRowsThatFitTheirFields) {
    const BrandRow* rows = Localize::brandTable();
    for (std::size_t i = 0; i < Localize::kBrandRows; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::strlen(rows[i].brandCode), 2u);
        EXPECT_GT(std::strlen(rows[i].companyKey), 0u);
        // The longest path: "Software\" + key + "\Pcm\" + "Local\" + four characters + "\".
        const std::string local = Localize::rootPathOf("Software\\" + std::string(rows[i].companyKey) + "\\Pcm\\", "abcd", 0);
        // Apart from the key the path takes 9 + 5 + 6 + 4 + 1 = 25 characters, so a limit of 57
        // allows keys of up to 32.
        EXPECT_LE(local.size(), 57u);
    }
}

TEST(Localize, TheAreasLieBelowTheBasePath) {
    struct AreaCase {
        int area;
        const char* path;
    };
    // Area 1 is shared and has no id in its path; area 0 is local and adds the id as a further
    // level.
    const AreaCase cases[] = {
        {1, "Software\\Corvane Tools\\Pcm\\Shared\\"},
        {0, "Software\\Corvane Tools\\Pcm\\Local\\cvnt\\"},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_EQ(Localize::rootPathOf("Software\\Corvane Tools\\Pcm\\", "cvnt", c.area), c.path);
        // The test executable, cvnt_unit_tests.exe, has the plug-in's local id.
        EXPECT_EQ(Localize::getRootPath(nullptr, c.area), c.path);
    }
    EXPECT_EQ(Localize::getCompanyKey(nullptr), "Software\\Corvane Tools");
    EXPECT_EQ(Localize::getBasePath(nullptr), "Software\\Corvane Tools\\Pcm\\");
}

TEST(Localize, AModuleOfAnotherBrandGetsItsCompanyKey) {
    // The folder is declared before the module, so it is destroyed after it; Windows does not
    // delete a DLL file that is still loaded.
    TempFolder folder("localize");
    ASSERT_TRUE(folder.copy(executableFolder() + "cvntpcmc.dll", "BQtest.dll"))
        << "no stand-in beside the test executable: tests/CMakeLists.txt needs add_subdirectory(standins)";
    const OwnedModule module = loadModule(folder / "BQtest.dll");
    ASSERT_NE(module.get(), nullptr);
    // Filled without a terminator, so the comparison below also shows that GetLocalId writes the
    // closing null after the four characters.
    char id[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_TRUE(Localize::GetLocalId(module.get(), id));
    EXPECT_STREQ(id, "bqte");
    EXPECT_EQ(Localize::getCompanyKey(module.get()), "Software\\Belquist Imaging");
    // The id takes four characters of "BQtest", lowered to "bqte", while the brand is chosen by
    // "bq" alone.
    EXPECT_EQ(Localize::getRootPath(module.get(), 0), "Software\\Belquist Imaging\\Pcm\\Local\\bqte\\");
}

TEST(Localize, AModuleWhoseNameCannotBeReadHasNoLocalId) {
    char id[5] = {'k', 'e', 'p', 't', '\0'};
    // An invented handle that belongs to no module, so the file name cannot be read. The call must
    // return false and leave the caller's buffer as it was.
    EXPECT_FALSE(Localize::GetLocalId(reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x10)), id));
    EXPECT_STREQ(id, "kept");
}

TEST(Localize, TheFirstInstanceStays) {
    // Has no effect if an instance already exists. A null handle means the executable itself,
    // which is why the id below comes from the test program's name.
    Localize::createInstance(nullptr);  // the module handle the unit tests' exports see
    Localize& first = Localize::getInstance();
    // A different module on purpose: had it replaced the first, the handle, the id and the file
    // name below would all change.
    Localize::createInstance(::GetModuleHandleA("kernel32.dll"));
    Localize& second = Localize::getInstance();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.getModule(), nullptr);
    EXPECT_EQ(second.getLocalId(), "cvnt");
    EXPECT_NE(second.getModuleFileName().find(L"cvnt_unit_tests.exe"), std::wstring::npos);
}

}  // namespace
