/*
 * Exercises RegistryKey against the live registry of the current user, inside a subtree whose path
 * holds the process id. Keys and values are made either through the class or through raw Win32
 * calls that go around it, so what the class writes can be checked from outside and it can be
 * handed data its own setters would not store. Failures are caught by `raised`, which turns the
 * exception into a value whose code and message are then compared exactly. The fixture only builds
 * the path: each test creates the keys it needs, and TearDown deletes them before the next one
 * starts.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "net/Win32Exception.h"
#include "os/RegistryKey.h"

namespace {

// A tree of the tests' own below HKEY_CURRENT_USER, removed after each test.
class RegistryKeyTest : public ::testing::Test {
protected:
    // The process id keeps two test runs at the same time out of each other's keys: process 4120
    // works in Software\cvnt-tests-4120\RegistryKey. Nothing is created here, so a test can still
    // check that its base is missing.
    RegistryKeyTest()
        : base("Software\\cvnt-tests-" + std::to_string(::GetCurrentProcessId()) + "\\RegistryKey") {}
    // Runs also after a fatal assertion in the test body. The status is ignored because a test may
    // have left nothing to delete.
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str()); }

    // Asks Windows directly instead of the class under test. A refused open counts as missing too,
    // since every status but success gives false.
    bool exists(const std::string& path) const {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        ::RegCloseKey(key);
        return true;
    }
    // Stores the bytes with exactly the type and size given, adding no NUL, and creates the key
    // and its parents if needed. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void putRaw(const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    // The object is a temporary that ends with this statement; only the key it created stays in
    // the registry.
    void makeKey(const std::string& path) { RegistryKey(path, true, HKEY_CURRENT_USER); }

    std::string base;
};

// Runs `work` and gives the Win32Exception it raised.
template <class Work>
Win32Exception raised(Work work) {
    // Other exception types are not caught here and reach the test framework. The exception is
    // returned by value, so it can be examined after the handler has ended.
    try {
        work();
    } catch (const Win32Exception& failure) {
        return failure;
    }
    ADD_FAILURE() << "nothing was raised";
    // Reached only when `work` returned normally. The test has already failed by then; the
    // unlikely code makes the caller's comparisons fail as well instead of matching by chance.
    return Win32Exception("", 0xFFFFFFFF);
}

TEST_F(RegistryKeyTest, AMissingKeyIsOpenedOnlyWhenCreateIsAsked) {
    const std::string path = base + "\\a\\b\\c";
    const Win32Exception failure = raised([&] { RegistryKey(path, false, HKEY_CURRENT_USER); });
    EXPECT_EQ(failure.getCode(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(failure.getMessage(), "RegistryKey::regOpenKeyEx()");
    // The failed open must leave no trace, not even the topmost key of the test's path.
    EXPECT_FALSE(exists(base));

    RegistryKey created(path, true, HKEY_CURRENT_USER);
    EXPECT_NE(created.getHandle(), nullptr);
    EXPECT_EQ(created.getAccess(), static_cast<std::uint32_t>(KEY_ALL_ACCESS));
    EXPECT_TRUE(exists(base + "\\a\\b\\c"));  // every missing parent too
    // Opening with create off succeeds now, which shows that the first object really stored the
    // key.
    RegistryKey reopened(path, false, HKEY_CURRENT_USER);
    EXPECT_NE(reopened.getHandle(), nullptr);
}

TEST_F(RegistryKeyTest, APathEndingInABackslashNamesTheSameKey) {
    RegistryKey created(base + "\\Nlt3\\Settings\\Ncf\\", true, HKEY_CURRENT_USER);
    // Written through the path with the backslash and read through the one without it: the value
    // is found only if both name one key.
    created.setValue("Search", std::string("x"));
    RegistryKey plain(base + "\\Nlt3\\Settings\\Ncf", false, HKEY_CURRENT_USER);
    std::string text;
    EXPECT_TRUE(plain.getValue("Search", text));
    EXPECT_EQ(text, "x");
}

TEST_F(RegistryKeyTest, ValuesComeBackAsTheyWereWritten) {
    RegistryKey key(base, true, HKEY_CURRENT_USER);
    struct TextCase {
        const char* name;
        std::string text;
    };
    // The empty text is a value that exists, so reading it must give true and not look like a
    // missing one. The 5000 characters need a read buffer sized by the stored value or at least
    // that large.
    const TextCase texts[] = {{"plain", "<LocalSubnets>1</LocalSubnets>"}, {"empty", ""}, {"long", std::string(5000, 'q')}};
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.name);
        key.setValue(c.name, c.text);
        // Starting from other content shows that a read replaces the output; for the empty text it
        // has to clear it.
        std::string back = "stale";
        EXPECT_TRUE(key.getValue(c.name, back));
        EXPECT_EQ(back, c.text);
    }
    // The largest value would show a sign or width mistake, and 0 must not be taken for a missing
    // value. The preset 12345 is none of the three.
    const std::uint32_t numbers[] = {0u, 1u, 0xFFFFFFFFu};
    for (std::uint32_t number : numbers) {
        key.setValue("number", number);
        std::uint32_t back = 12345;
        EXPECT_TRUE(key.getValue("number", back));
        EXPECT_EQ(back, number);
    }
    // Zero bytes at the start and in the middle must survive, as binary data ends by its size and
    // not at a NUL. The empty blob must also clear the two preset bytes.
    const std::vector<std::uint8_t> blobs[] = {{}, {0}, {1, 2, 0, 255, 7}};
    for (const auto& bytes : blobs) {
        key.setValue("bytes", bytes);
        std::vector<std::uint8_t> back{9, 9};
        EXPECT_TRUE(key.getValue("bytes", back));
        EXPECT_EQ(back, bytes);
    }
}

TEST_F(RegistryKeyTest, WritingReplacesAValueOfAnyType) {
    RegistryKey key(base, true, HKEY_CURRENT_USER);
    // Both writes use one name, so the second has to change the stored type along with the data.
    key.setValue("Search", std::uint32_t{7});
    key.setValue("Search", std::string("text now"));
    DWORD type = 0;
    char data[32] = {};
    DWORD size = sizeof data;
    // The raw query reports the stored type, which getValue does not hand out. `size` goes in as
    // the capacity of `data` and comes back as the number of bytes stored.
    ASSERT_EQ(::RegQueryValueExA(key.getHandle(), "Search", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 9u);  // the text and its NUL
    EXPECT_STREQ(data, "text now");
}

TEST_F(RegistryKeyTest, AMissingValueIsNotFoundForEveryType) {
    RegistryKey key(base, true, HKEY_CURRENT_USER);
    std::uint32_t number = 5;
    std::string text = "kept";
    std::vector<std::uint8_t> bytes{1};
    // A missing value is an ordinary answer, false, and not an exception. The outputs keep what
    // they held, so a caller can preset a default.
    EXPECT_FALSE(key.getValue("absent", number));
    EXPECT_FALSE(key.getValue("absent", text));
    EXPECT_FALSE(key.getValue("absent", bytes));
    EXPECT_EQ(number, 5u);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{1});
}

// A value of the wrong type raises, unlike a missing one, and the exception carries the status of
// the registry query. That status is 0 when the query itself succeeded and only the type did not
// fit.
TEST_F(RegistryKeyTest, AValueOfAnotherTypeRaisesWithTheQueryStatus) {
    const DWORD dword = 3;
    // With its NUL this is 15 bytes, too many for a four-byte number, so the query itself already
    // fails with ERROR_MORE_DATA.
    const char longText[] = "more than four";
    const char expand[] = "%TEMP%";
    const std::uint8_t four[] = {1, 2, 3, 4};
    putRaw(base, "dword", REG_DWORD, &dword, sizeof dword);
    putRaw(base, "longText", REG_SZ, longText, sizeof longText);
    // Expandable text is a type of its own for Windows, and reading it as plain text is refused
    // rather than expanded.
    putRaw(base, "expand", REG_EXPAND_SZ, expand, sizeof expand);
    putRaw(base, "four", REG_BINARY, four, sizeof four);
    RegistryKey key(base, false, HKEY_CURRENT_USER);

    enum Reader { AsNumber, AsText, AsBytes };
    struct TypeCase {
        const char* name;
        Reader reader;
        std::uint32_t code;
        const char* message;
    };
    // Messages are compared to the letter, including the space before the name that only the
    // string reader puts in.
    const TypeCase cases[] = {
        {"longText", AsNumber, ERROR_MORE_DATA, "RegistryKey::getValue(ulong)longText : incorrect value type"},
        {"four", AsNumber, 0, "RegistryKey::getValue(ulong)four : incorrect value type"},  // fits: only the type is wrong
        {"dword", AsText, 0, "RegistryKey::getValue(string) dword : incorrect value type"},
        {"expand", AsText, 0, "RegistryKey::getValue(string) expand : incorrect value type"},
        {"longText", AsBytes, 0, "RegistryKey::getValue(binary)longText : incorrect value type"},
        {"dword", AsBytes, 0, "RegistryKey::getValue(binary)dword : incorrect value type"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.message);
        // The outputs are made anew inside the lambda, so no case sees what an earlier one left
        // behind.
        const Win32Exception failure = raised([&] {
            std::uint32_t number = 0;
            std::string text;
            std::vector<std::uint8_t> bytes;
            if (c.reader == AsNumber) {
                key.getValue(c.name, number);
            } else if (c.reader == AsText) {
                key.getValue(c.name, text);
            } else {
                key.getValue(c.name, bytes);
            }
        });
        EXPECT_EQ(failure.getCode(), c.code);
        EXPECT_EQ(failure.getMessage(), c.message);
    }
    std::uint32_t number = 0;
    EXPECT_TRUE(key.getValue("dword", number));  // still usable after the failures
    EXPECT_EQ(number, 3u);
}

TEST_F(RegistryKeyTest, TextIsReadUpToItsFirstNulAndNeverPastTheStoredBytes) {
    // Windows stores REG_SZ data as given, so text can lack its NUL. Three bytes are stored here
    // and three characters must come back; reading on to the next NUL would run past the data.
    const char withoutNul[] = {'a', 'b', 'c'};
    // Six bytes are stored, but the text ends at the NUL after "ab"; the later "cd" is dropped.
    const char embedded[] = {'a', 'b', '\0', 'c', 'd', '\0'};
    putRaw(base, "withoutNul", REG_SZ, withoutNul, sizeof withoutNul);
    putRaw(base, "embedded", REG_SZ, embedded, sizeof embedded);
    RegistryKey key(base, false, HKEY_CURRENT_USER);
    std::string text;
    EXPECT_TRUE(key.getValue("withoutNul", text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(key.getValue("embedded", text));
    EXPECT_EQ(text, "ab");
}

TEST_F(RegistryKeyTest, DeletingAMissingValueRaisesWithCode2) {
    RegistryKey key(base, true, HKEY_CURRENT_USER);
    key.setValue("there", std::uint32_t{1});
    key.deleteValue("there");
    std::uint32_t number = 0;
    // Reading the deleted value just gives false, whereas deleting it a second time raises.
    EXPECT_FALSE(key.getValue("there", number));
    const Win32Exception failure = raised([&] { key.deleteValue("there"); });
    EXPECT_EQ(failure.getCode(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(failure.getMessage(), "RegistryKey::deleteValue()");
}

TEST_F(RegistryKeyTest, ChildrenAreListedUpToTheMaximumAndAppended) {
    for (int i = 0; i < 103; ++i) makeKey(base + "\\child" + std::to_string(i));
    RegistryKey key(base, false, HKEY_CURRENT_USER);
    struct LimitCase {
        std::uint32_t maximum;
        std::size_t listed;
    };
    // The count listed is the smaller of the maximum and the 103 children: 500 still gives 103,
    // and 0 gives none.
    const LimitCase cases[] = {{100, 100}, {103, 103}, {500, 103}, {1, 1}, {0, 0}};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.maximum);
        std::list<std::string> names{"earlier"};
        key.getChildrenNames(names, c.maximum);
        // The entry already in the list stays in front, so a maximum of 100 makes 101 names.
        EXPECT_EQ(names.size(), c.listed + 1);
        EXPECT_EQ(names.front(), "earlier");
        // With a maximum of 0 the last name is still "earlier", so the prefix is checked only when
        // something was listed.
        if (c.listed > 0) {
            EXPECT_EQ(names.back().rfind("child", 0), 0u);
        }
    }
}

TEST_F(RegistryKeyTest, ValueNamesAreAllListedAndAppended) {
    RegistryKey key(base, true, HKEY_CURRENT_USER);
    key.setValue("one", std::uint32_t{1});
    key.setValue("two", std::string("2"));
    key.setValue("three", std::vector<std::uint8_t>{3});
    std::list<std::string> names{"earlier"};
    key.getValueNames(names);
    // Windows promises no order for the names, so they are sorted before the comparison.
    names.sort();
    EXPECT_EQ(names, (std::list<std::string>{"earlier", "one", "three", "two"}));
}

TEST_F(RegistryKeyTest, DeleteKeyRemovesTheWholeTreeAndAcceptsAMissingOne) {
    // Not even the parent exists at this point, and the result is still true: the key being gone
    // is what counts.
    EXPECT_TRUE(RegistryKey::deleteKey(base + "\\never", HKEY_CURRENT_USER));
    makeKey(base + "\\tree\\a\\deep\\deeper");
    makeKey(base + "\\tree\\b");
    {
        // A key in the middle of the tree gets a value, so the deletion also meets a key that is
        // not empty. The block ends this object before the tree is removed.
        RegistryKey valued(base + "\\tree\\a", false, HKEY_CURRENT_USER);
        valued.setValue("v", std::uint32_t{1});
    }
    EXPECT_TRUE(RegistryKey::deleteKey(base + "\\tree", HKEY_CURRENT_USER));
    EXPECT_FALSE(exists(base + "\\tree"));
    EXPECT_TRUE(exists(base));  // its parent stays
}

TEST_F(RegistryKeyTest, ASoftwareKeyInsideATreeKeepsItselfSoItsParentCannotGo) {
    const char* spellings[] = {"Software", "SOFTWARE", "software"};
    // Registry names ignore case but keep the spelling they were created with. The raw delete at
    // the end of each round is therefore needed: otherwise the next spelling would reopen the
    // first key and test the old name again.
    for (const char* software : spellings) {
        SCOPED_TRACE(software);
        const std::string tree = base + "\\tree";
        makeKey(tree + "\\" + software + "\\inner\\leaf");
        makeKey(tree + "\\sibling");
        // The recursion empties the software key but leaves the key itself. Its parent then still
        // has a subkey, which RegDeleteKey refuses, and that refusal is what raises.
        const Win32Exception failure = raised([&] { RegistryKey::deleteKey(tree, HKEY_CURRENT_USER); });
        EXPECT_NE(failure.getCode(), 0u);
        EXPECT_EQ(failure.getMessage(), "RegistryKey::recurseDeleteKey() RegDeleteKey()");
        EXPECT_TRUE(exists(tree + "\\" + software));
        EXPECT_FALSE(exists(tree + "\\" + software + "\\inner"));
        // The failure undoes nothing: the sibling is gone although the call raised.
        EXPECT_FALSE(exists(tree + "\\sibling"));
        ::RegDeleteTreeA(HKEY_CURRENT_USER, tree.c_str());
    }
}

TEST_F(RegistryKeyTest, KeysAreCreatedWithTheSharedReadDescriptor) {
    RegistryKey key(base, true, HKEY_CURRENT_USER);
    SECURITY_ATTRIBUTES* attributes = key.getSecurityAttributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->nLength, sizeof(SECURITY_ATTRIBUTES));
    // A child process that the host starts with inheritance gets no handle of a created key.
    EXPECT_EQ(attributes->bInheritHandle, FALSE);
    // A null descriptor would make Windows apply its default one, so the pointer is checked before
    // what it holds.
    ASSERT_NE(attributes->lpSecurityDescriptor, nullptr);
    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL list = nullptr;
    // `list` points into the descriptor and must not be freed. A list that is present but null
    // would grant everyone full access, hence the two separate checks below.
    ASSERT_TRUE(::GetSecurityDescriptorDacl(attributes->lpSecurityDescriptor, &present, &list, &defaulted));
    EXPECT_TRUE(present);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->AceCount, 3u);
    for (DWORD i = 0; i < list->AceCount; ++i) {
        ACE_HEADER* entry = nullptr;
        ASSERT_TRUE(::GetAce(list, i, reinterpret_cast<void**>(&entry)));
        EXPECT_EQ(entry->AceFlags, CONTAINER_INHERIT_ACE);  // made inheritable for the keys below
    }
}

// Windows gives the created key's handle the inheritance of the attributes. Wine ignores the
// attributes of RegCreateKeyEx (its handles of keys are never inheritable), so there this row
// holds whatever the attributes say; the attributes themselves are checked above.
TEST_F(RegistryKeyTest, TheHandleOfACreatedKeyIsNotInheritable) {
    // The key must be new, so that the handle checked below comes from a creation and not from
    // opening an existing key.
    ASSERT_FALSE(exists(base));
    RegistryKey key(base, true, HKEY_CURRENT_USER);
    ASSERT_TRUE(exists(base));
    DWORD flags = 0;
    ASSERT_TRUE(::GetHandleInformation(key.getHandle(), &flags)) << ::GetLastError();
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
}

}  // namespace
