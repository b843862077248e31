/*
 * Runs a SettingsStore against the live registry of the current user and reads the results back
 * with plain Win32 calls, so a mistake shared by the store's own reading and writing cannot pass.
 * Tests that write give the store a base path below one key named after the process, and TearDown
 * deletes that key with everything under it. The first test leaves the registry alone and only
 * compares the paths of a default-constructed store.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "settings/Localize.h"
#include "settings/SettingsStore.h"

namespace {

// A store whose base path belongs to the test, below HKEY_CURRENT_USER; removed afterwards.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The process id keeps two runs at the same time apart. Tests within one process share the
    // name, so each relies on the TearDown before it for an empty start.
    SettingsStoreTest() : top("Software\\cvnt-tests-" + std::to_string(::GetCurrentProcessId())) {}
    void SetUp() override { Localize::createInstance(nullptr); }
    // The result is ignored because a test that created nothing has no key to delete.
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, top.c_str()); }

    std::string basePath() const { return top + "\\Store\\Pcm\\"; }

    // The raw value as the registry holds it, read without the plug-in's classes.
    struct Raw {
        LONG status;
        DWORD type;
        std::string bytes;
    };
    // The path is relative to HKEY_CURRENT_USER. When the key does not open, the status says why,
    // and type and bytes stay 0 and empty.
    Raw read(const std::string& path, const char* name) const {
        Raw raw{ERROR_SUCCESS, 0, std::string()};
        HKEY key = nullptr;
        raw.status = ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
        if (raw.status != ERROR_SUCCESS) return raw;
        char data[512] = {};
        // Goes in as the capacity of the buffer and comes back as the number of bytes stored,
        // including the NUL of a text.
        DWORD size = sizeof data;
        raw.status = ::RegQueryValueExA(key, name, nullptr, &raw.type, reinterpret_cast<BYTE*>(data), &size);
        raw.bytes.assign(data, size);
        ::RegCloseKey(key);
        return raw;
    }

    std::string top;
};

TEST_F(SettingsStoreTest, TheStoreOfTheModuleLiesAtItsBasePathBelowTheMachine) {
    SettingsStore store;
    EXPECT_EQ(store.getBasePath(), Localize::getBasePath(nullptr));
    // Both roots end in a backslash, so a sub-path can be appended as it is.
    EXPECT_EQ(store.getRootPath(SettingsStore::kSharedArea), "Software\\Corvane Tools\\Pcm\\Shared\\");
    EXPECT_EQ(store.getRootPath(SettingsStore::kLocalArea), "Software\\Corvane Tools\\Pcm\\Local\\cvnt\\");
}

TEST_F(SettingsStoreTest, SetTextCreatesEveryMissingKeyAndWritesTheText) {
    struct AreaCase {
        int area;
        const char* below;
    };
    const AreaCase cases[] = {{SettingsStore::kSharedArea, "Shared\\"}, {SettingsStore::kLocalArea, "Local\\cvnt\\"}};
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.below);
        SettingsStore store(HKEY_CURRENT_USER, basePath());
        ASSERT_TRUE(store.setText("Nlt3\\Settings\\Ncf\\", "Search", "<LocalSubnets>1</LocalSubnets>", c.area));
        const Raw raw = read(basePath() + c.below + "Nlt3\\Settings\\Ncf", "Search");
        EXPECT_EQ(raw.status, ERROR_SUCCESS);
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        // The literal has 30 characters; the explicit length of 31 takes in its terminating NUL
        // too.
        EXPECT_EQ(raw.bytes, std::string("<LocalSubnets>1</LocalSubnets>", 31));  // with its NUL
    }
}

TEST_F(SettingsStoreTest, ALaterTextReplacesTheValueWhateverItWas) {
    SettingsStore store(HKEY_CURRENT_USER, basePath());
    const std::string key = basePath() + "Shared\\Nlt3\\Settings\\Ncf";
    HKEY created = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    // Starting from a REG_DWORD makes the first setText change the type as well as the data.
    const DWORD number = 42;
    ::RegSetValueExA(created, "Search", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(created);

    struct WriteCase {
        std::string text;
    };
    // The lengths shrink from row to row, so leftover bytes would show. The empty text must still
    // store one byte, its NUL.
    const WriteCase cases[] = {{"a much longer first text"}, {"short"}, {""}};
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(store.setText("Nlt3\\Settings\\Ncf\\", "Search", c.text, SettingsStore::kSharedArea));
        const Raw raw = read(key, "Search");
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw.bytes, c.text + std::string(1, '\0'));  // nothing of the earlier value is left
    }
}

TEST_F(SettingsStoreTest, AFailedWriteReturnsFalseWithTheRegistryStatusAsLastError) {
    // A volatile key on the path: no lasting key can be created below it.
    HKEY key = nullptr;
    const std::string volatileKey = top + "\\Volatile";
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, volatileKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);

    struct FailureCase {
        const char* what;
        HKEY root;
        std::string basePath;
        DWORD error;
    };
    const FailureCase cases[] = {
        {"below a volatile key", HKEY_CURRENT_USER, volatileKey + "\\Pcm\\", ERROR_CHILD_MUST_BE_VOLATILE},
        {"a root that is no key", reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7FFFFFF0)), "Pcm\\", ERROR_INVALID_HANDLE},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore store(c.root, c.basePath);
        ::SetLastError(0);
        // The last error was set to 0 just before, so the code compared next cannot be a leftover.
        EXPECT_FALSE(store.setText("Nlt3\\Settings\\Ncf\\", "Search", "x", SettingsStore::kSharedArea));
        EXPECT_EQ(::GetLastError(), c.error);
    }
    // The status comes from opening the key, so it shows that Pcm itself is absent and not merely
    // the value.
    EXPECT_EQ(read(volatileKey + "\\Pcm", "Search").status, ERROR_FILE_NOT_FOUND);  // nothing was created
}

}  // namespace
