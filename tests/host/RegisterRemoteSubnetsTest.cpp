#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginLibrary.h"

namespace {

using Calls = std::vector<std::string>;

// Where the plug-in, whose brand code "cv" selects the company key "Corvane Tools", keeps the
// search parameters for the service (in the test prefix's HKEY_LOCAL_MACHINE).
constexpr const char* kCompany = "Software\\Corvane Tools";
constexpr const char* kNcf = "Software\\Corvane Tools\\Pcm\\Shared\\Nlt3\\Settings\\Ncf";
// An ancestor of kNcf: deleting this tree also removes the "Search" value.
constexpr const char* kNlt3 = "Software\\Corvane Tools\\Pcm\\Shared\\Nlt3";
// Nothing follows "parameters=", so the search text reaches the service through the registry and
// not through this call.
const std::string kDiscovery = "PcmDiscovery id=4711 transport=NETWORK_TRANSPORT parameters=";
// Uses kDiscovery, which must stay defined above it: objects at namespace scope in one source file
// are initialized in the order of their definitions.
const Calls kServiceAsked = {"PcmInitialize", "PcmGetClientId id=0 host=", kDiscovery, "PcmUninitialize"};

// False for any failure to open the key for reading, not only for a missing key.
bool keyExists(const char* path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// The "Search" value as the registry holds it: found, type, bytes with every NUL.
struct Stored {
    bool found;
    DWORD type;
    std::string bytes;
};

Stored storedSearch() {
    Stored stored{false, 0, std::string()};
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kNcf, 0, KEY_READ, &key) != ERROR_SUCCESS) return stored;
    DWORD size = 0;
    // The first query has no data pointer and only yields the type and size; the second fetches
    // that many bytes.
    if (::RegQueryValueExA(key, "Search", nullptr, &stored.type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<char> data(size);
        if (::RegQueryValueExA(key, "Search", nullptr, &stored.type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            stored.found = true;
            // The explicit length keeps the terminating NUL, so a stored "abc" comes back as 4
            // bytes and a missing or doubled terminator would show.
            stored.bytes.assign(data.data(), size);
        }
    }
    ::RegCloseKey(key);
    return stored;
}

void putSearch(const std::string& text) {
    HKEY key = nullptr;
    // ASSERT_EQ returns from this function alone; the calling test goes on after a failure here.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kNcf, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ::RegSetValueExA(key, "Search", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
    ::RegCloseKey(key);
}

// The plug-in beside this executable, with the stand-in client library (tests/standins) beside
// it, writing its calls into a log of the test's own. The company key is removed afterwards
// when the test made it, else the "Search" value it found is put back.
class RegisterRemoteSubnets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.loaded());
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        // The process id keeps the logs of test runs going on at the same time apart.
        log = std::string(temp) + "cvnt-rrs-" + std::to_string(::GetCurrentProcessId()) + ".log";
        ::DeleteFileA(log.c_str());
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG", log.c_str());
        ::SetEnvironmentVariableA("CVNT_PCMC_STATUS", nullptr);
        // Both readings must be taken before the test body writes anything, since TearDown decides
        // from them what to remove or put back.
        companyExisted = keyExists(kCompany);
        before = storedSearch();
    }
    void TearDown() override {
        if (plugin.loaded()) plugin.Uninitialize();
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG", nullptr);
        ::SetEnvironmentVariableA("CVNT_PCMC_STATUS", nullptr);
        ::DeleteFileA(log.c_str());
        if (!companyExisted) {
            ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kCompany);
        } else if (before.found) {
            // The saved bytes end with a NUL. Passing c_str() drops it, and putSearch stores one
            // again, so the terminator is not doubled.
            putSearch(before.bytes.c_str());
        }
    }
    Calls calls() const {
        Calls lines;
        std::ifstream in(log);
        // A log that was never created reads as no lines, which is how tests see that no client
        // call was made.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    PluginLibrary plugin;
    std::string log;
    bool companyExisted = false;
    Stored before{false, 0, std::string()};
};

TEST_F(RegisterRemoteSubnets, StoresTheWholeTextAfterLocalSubnetsAndAsksTheServiceForADiscovery) {
    const char* texts[] = {
        "<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets>",
        "<TIMEOUT>3000</TIMEOUT><RemoteSubnets>10.1.0.0:255.255.0.0;192.168.7.9;</RemoteSubnets><UNICAST>1</UNICAST>",
        "<LocalSubnets>0</LocalSubnets><RemoteSubnets>x</RemoteSubnets>",  // kept as passed
        "<RemoteSubnets>short</RemoteSubnets>",  // replaces the longer text before it completely
        // Ranges of up to a /16 are stored as they are.
        "<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets><SWEEP>10.2.0.0/16;!10.2.3.0/24</SWEEP>",
        "<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets><SWEEP>10.2.0.0-10.2.255.255</SWEEP>",
        "<RemoteSubnets>10.1.0.0:255.255.0.0;</RemoteSubnets><SWEEP></SWEEP>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ::DeleteFileA(log.c_str());
        EXPECT_EQ(plugin.RegisterRemoteSubnets(text), 0u);
        const Stored stored = storedSearch();
        ASSERT_TRUE(stored.found);
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored.bytes, "<LocalSubnets>1</LocalSubnets>" + std::string(text) + std::string(1, '\0'));
        EXPECT_EQ(calls(), kServiceAsked);
    }
}

TEST_F(RegisterRemoteSubnets, ReturnsTheServicesStatus) {
    struct StatusCase {
        const char* statuses;
        std::uint32_t result;
        Calls calls;
    };
    // A "call=code" text makes that client call return the code. Failures of PcmDiscovery and
    // PcmGetClientId are passed on unchanged, and PcmUninitialize still follows. A failed
    // PcmInitialize is reported as 126 whatever its own code, and PcmUninitialize is then not
    // called, as there is nothing to undo.
    const StatusCase cases[] = {
        {"PcmDiscovery=1460", 1460, kServiceAsked},
        {"PcmDiscovery=1722", 1722, kServiceAsked},
        {"PcmGetClientId=5", 5, {"PcmInitialize", "PcmGetClientId id=0 host=", "PcmUninitialize"}},
        {"PcmInitialize=1", 126, {"PcmInitialize"}},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.statuses);
        ::DeleteFileA(log.c_str());
        ::SetEnvironmentVariableA("CVNT_PCMC_STATUS", c.statuses);
        EXPECT_EQ(plugin.RegisterRemoteSubnets("<RemoteSubnets>10.2.0.0:255.255.0.0;</RemoteSubnets>"), c.result);
        EXPECT_EQ(calls(), c.calls);
    }
}

TEST_F(RegisterRemoteSubnets, BadTextsAreRefusedWithoutTouchingRegistryOrService) {
    const char* refused[] = {
        nullptr,
        "",
        "<LocalSubnets>1</LocalSubnets>",
        "<RemoteSubnets></RemoteSubnets>",
        "<remotesubnets>10.0.0.0:255.0.0.0;</remotesubnets>",
        "<RemoteSubnets>10.0.0.0:255.0.0.0;",
        // The service would run more than a /16 of hosts on its own schedule, under the lock.
        "<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets><SWEEP>10.2.0.0/15</SWEEP>",
        "<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets><SWEEP>10.2.0.0-10.3.0.0</SWEEP>",
        "<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets><SWEEP>10.2.0.0/16;10.4.0.0/31;10.5.0.1</SWEEP>",
        "<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets><SWEEP>10.2.0.0/15;!10.2.0.0/16</SWEEP>",
        "<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets><SWEEP>10.2.0.0/16;x</SWEEP>",
    };
    struct StartCase {
        const char* what;
        bool keyPresent;
    };
    const StartCase starts[] = {{"no key yet", false}, {"an earlier value", true}};
    const std::string sentinel = "sentinel " + std::to_string(::GetCurrentProcessId());
    for (const StartCase& start : starts) {
        SCOPED_TRACE(start.what);
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kNlt3);
        if (start.keyPresent) putSearch(sentinel);
        for (const char* text : refused) {
            SCOPED_TRACE(text ? text : "(null)");
            EXPECT_EQ(plugin.RegisterRemoteSubnets(text), 87u);
        }
        EXPECT_EQ(keyExists(kNlt3), start.keyPresent);
        if (start.keyPresent) {
            EXPECT_EQ(storedSearch().bytes, sentinel + std::string(1, '\0'));
        }
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(RegisterRemoteSubnets, AFailedWriteReturnsTheRegistryCodeAndAsksNoService) {
    // A volatile key on the path: the non-volatile keys below it cannot be created.
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kNlt3);
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kNlt3, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    // The registry's own error code comes back unchanged, and the write comes before the service
    // is asked, so a failure ends the call there.
    EXPECT_EQ(plugin.RegisterRemoteSubnets("<RemoteSubnets>10.3.0.0:255.255.0.0;</RemoteSubnets>"),
              static_cast<std::uint32_t>(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_FALSE(storedSearch().found);
    EXPECT_TRUE(calls().empty());
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kNlt3);
}

}  // namespace
