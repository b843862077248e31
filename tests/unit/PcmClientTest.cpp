#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/PcmClient.h"
#include "export/common/AnsiText.h"
#include "unit/TempFolder.h"

namespace {

using Calls = std::vector<std::string>;

const std::string kInitialize = "PcmInitialize";
const std::string kGetClientId = "PcmGetClientId id=0 host=";
const std::string kDiscovery = "PcmDiscovery id=4711 transport=NETWORK_TRANSPORT parameters=";
const std::string kUninitialize = "PcmUninitialize";

// A folder with a "plug-in" module named abcdplug.dll and, when a test puts it there, the client
// library abcdpcmc.dll beside it: a copy of the stand-in (see tests/standins), whose calls are
// written into calls.log and whose answers CVNT_PCMC_STATUS sets.
class PcmClientTest : public ::testing::Test {
protected:
    // The log's path is built from the folder, so the folder has to stay declared before it.
    PcmClientTest() : folder("pcmc"), log(folder / "calls.log") {}

    void SetUp() override {
        ASSERT_TRUE(folder.copy(executableFolder() + "cvntpcmc.dll", "abcdplug.dll"))
            << "no stand-in beside the test executable: tests/CMakeLists.txt needs add_subdirectory(standins)";
        plugin = loadModule(folder / "abcdplug.dll");
        ASSERT_NE(plugin.get(), nullptr);
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG", log.c_str());
        ::SetEnvironmentVariableA("CVNT_PCMC_STATUS", nullptr);
    }
    void TearDown() override {
        ::SetEnvironmentVariableA("CVNT_PCMC_LOG", nullptr);
        ::SetEnvironmentVariableA("CVNT_PCMC_STATUS", nullptr);
        // Windows does not delete the file of a loaded module, so the plug-in is unloaded before
        // the folder member is destroyed.
        plugin.reset();
    }

    // Puts the full stand-in, or the one without PcmDiscovery, beside the plug-in.
    void putLibrary(const char* standIn = "cvntpcmc.dll") {
        ASSERT_TRUE(folder.copy(executableFolder() + standIn, "abcdpcmc.dll"));
    }
    // Takes pairs of function name and status joined by semicolons, such as
    // PcmDiscovery=5;PcmUninitialize=87.
    void answer(const char* statuses) { ::SetEnvironmentVariableA("CVNT_PCMC_STATUS", statuses); }
    std::unique_ptr<PcmClient> client(bool keepLoaded = false) {
        return std::make_unique<PcmClient>(plugin.get(), std::string(), keepLoaded);
    }
    // Reads the log from its start each time. A log that does not exist gives an empty list, the
    // same as no calls.
    Calls calls() const {
        Calls lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    void forgetCalls() const { ::DeleteFileA(log.c_str()); }
    // Asks with the full path, so a module of the same name from another folder does not count.
    // The query does not add a reference that would keep the library loaded.
    bool libraryLoaded() const { return ::GetModuleHandleA((folder / "abcdpcmc.dll").c_str()) != nullptr; }
    // Compares the client's own account with what Windows reports, and expects every hold to be
    // given back and the id to be forgotten.
    void expectIdle(PcmClient& pcm) const {
        EXPECT_FALSE(pcm.isLibraryLoaded());
        EXPECT_FALSE(libraryLoaded());
        EXPECT_EQ(pcm.getLibraryUsers(), 0u);
        EXPECT_EQ(pcm.getClientIdUsers(), 0u);
        EXPECT_EQ(pcm.getClientId(), 0u);
    }

    TempFolder folder;
    std::string log;
    OwnedModule plugin;
};

// The name is the first four characters of the plug-in's file name followed by pcmc.dll. For
// ab.dll those four characters are "ab.d", so the extension's first letter ends up in the name.
TEST_F(PcmClientTest, TheLibraryIsNamedAfterThePluginAndSitsInItsFolder) {
    struct NameCase {
        const char* plugin;
        const char* library;
    };
    const NameCase cases[] = {
        {"wxyzplug.dll", "wxyzpcmc.dll"},
        {"WXyzPlug.dll", "WXyzpcmc.dll"},  // the characters are taken as they are
        {"ab.dll", "ab.dpcmc.dll"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.plugin);
        ASSERT_TRUE(folder.copy(executableFolder() + "cvntpcmc.dll", c.plugin));
        const OwnedModule module = loadModule(folder / c.plugin);
        ASSERT_NE(module.get(), nullptr);
        PcmClient pcm(module.get(), "", false);
        EXPECT_EQ(pcm.getLibraryName(), c.library);
        EXPECT_EQ(pcm.getLibraryPath(), AnsiText::toWide(folder / c.library));
    }
    // A null module stands for the running executable, so the library is expected in the
    // executable's folder.
    PcmClient ofTheExecutable(nullptr, "", false);
    EXPECT_EQ(ofTheExecutable.getLibraryPath(), AnsiText::toWide(executableFolder() + "cvntpcmc.dll"));
}

TEST_F(PcmClientTest, ADiscoveryLoadsInitialisesGetsAnIdAsksAndUnloadsInThisOrder) {
    putLibrary();
    auto pcm = client();
    EXPECT_FALSE(libraryLoaded());  // nothing is loaded before the first call
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 0u);
    // The id has no closing call of its own in the log; that it was given up shows only in the
    // counters expectIdle reads.
    EXPECT_EQ(calls(), (Calls{kInitialize, kGetClientId, kDiscovery, kUninitialize}));
    expectIdle(*pcm);
}

// A status from the discovery or from the request for an id is passed on unchanged, and
// PcmUninitialize still follows. Its own failure does not replace the result: 5 stays 5 although
// PcmUninitialize answers 87. A failed PcmInitialize is different: its 31 becomes 126, as if there
// were no library.
TEST_F(PcmClientTest, TheDiscoveryReturnsWhatTheLibraryAnswers) {
    putLibrary();
    struct StatusCase {
        const char* statuses;
        std::uint32_t result;
        Calls calls;
    };
    const StatusCase cases[] = {
        {"PcmDiscovery=1460", 1460, {kInitialize, kGetClientId, kDiscovery, kUninitialize}},
        {"PcmDiscovery=5;PcmUninitialize=87", 5, {kInitialize, kGetClientId, kDiscovery, kUninitialize}},
        {"PcmGetClientId=1722", 1722, {kInitialize, kGetClientId, kUninitialize}},
        {"PcmInitialize=31", 126, {kInitialize}},  // freed at once, without PcmUninitialize
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.statuses);
        // Without this the log would still hold the lines of the previous case.
        forgetCalls();
        answer(c.statuses);
        auto pcm = client();
        EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), c.result);
        EXPECT_EQ(calls(), c.calls);
        expectIdle(*pcm);
    }
}

TEST_F(PcmClientTest, WithoutAnAnsweringLibraryTheResultIs126) {
    // One client makes both calls, which shows that a failed search is not remembered: the second
    // call finds the library that has been added meanwhile.
    auto pcm = client();
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 126u);  // none in the folder
    putLibrary();
    ::SetEnvironmentVariableA("CVNT_PCMC_LOG", nullptr);
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 126u);  // one that refuses PcmInitialize
    expectIdle(*pcm);
}

TEST_F(PcmClientTest, ALibraryWithoutTheFunctionGives127AndIsUnloaded) {
    putLibrary("partpcmc.dll");
    auto pcm = client();
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 127u);
    // The id is already in the log although the function is missing, so the id is requested before
    // the missing function ends the call.
    EXPECT_EQ(calls(), (Calls{kInitialize, kGetClientId, kUninitialize}));
    expectIdle(*pcm);
    EXPECT_EQ(pcm->PcmEnumPrinters("", nullptr, 0, nullptr), 127u);  // not in any stand-in
    expectIdle(*pcm);
}

TEST_F(PcmClientTest, AFailedInitializeLeavesNothingLoadedSoTheNextCallLoadsAnew) {
    putLibrary();
    auto pcm = client();
    answer("PcmInitialize=31");
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 126u);
    expectIdle(*pcm);
    // Takes back the failure set above; otherwise the second call would be refused as well.
    answer("");
    forgetCalls();
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 0u);
    EXPECT_EQ(calls(), (Calls{kInitialize, kGetClientId, kDiscovery, kUninitialize}));
}

TEST_F(PcmClientTest, KeepLoadedHoldsTheLibraryUntilTheClientGoes) {
    putLibrary();
    auto pcm = client(true);
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 0u);
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 0u);
    EXPECT_TRUE(libraryLoaded());
    // The library stays loaded with no users: keeping it loaded is not counted as a use.
    EXPECT_EQ(pcm->getLibraryUsers(), 0u);
    // Initialised once; the id is asked for each time, since no call holds it in between.
    EXPECT_EQ(calls(), (Calls{kInitialize, kGetClientId, kDiscovery, kGetClientId, kDiscovery}));
    pcm.reset();
    EXPECT_FALSE(libraryLoaded());
    EXPECT_EQ(calls().back(), kUninitialize);
}

// Attaching counts as one user of the library and one of the id. Calls in between add their own
// hold and return it, so both counters read 1 afterwards, and the log shows one request for an id
// before two discoveries. Merely keeping the library loaded needs two requests.
TEST_F(PcmClientTest, AttachHoldsLibraryAndIdUntilDetach) {
    putLibrary();
    auto pcm = client();
    EXPECT_EQ(pcm->attach(), 0u);
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 0u);
    EXPECT_EQ(pcm->PcmDiscovery("NETWORK_TRANSPORT", ""), 0u);
    EXPECT_EQ(pcm->getClientId(), 4711u);
    EXPECT_EQ(pcm->getLibraryUsers(), 1u);
    EXPECT_EQ(pcm->getClientIdUsers(), 1u);
    EXPECT_EQ(pcm->detach(), 0u);
    EXPECT_EQ(calls(), (Calls{kInitialize, kGetClientId, kDiscovery, kDiscovery, kUninitialize}));
    expectIdle(*pcm);
}

TEST_F(PcmClientTest, AnOpenedHandleKeepsItsHoldsUntilItIsClosed) {
    putLibrary();
    auto pcm = client();
    PcmClient::Handle handle = 0;
    ASSERT_EQ(pcm->PcmOpenPrinter("lobby", &handle), 0u);
    // 0x100 is 256, the number that appears in the log lines below.
    EXPECT_EQ(handle, 0x100u);
    EXPECT_EQ(pcm->getOpenCount(handle), 1u);
    EXPECT_TRUE(libraryLoaded());
    EXPECT_EQ(pcm->getClientIdUsers(), 1u);

    std::uint32_t value = 0;
    EXPECT_EQ(pcm->PcmGetLongPrinter(handle, "pages", &value), 0u);
    EXPECT_EQ(value, handle + 1);
    // The client itself turns away a handle it did not open: this call leaves no line in the log,
    // and neither does the second close below.
    EXPECT_EQ(pcm->PcmGetLongPrinter(handle + 1, "pages", &value), PcmClient::kUnknownHandle);
    const std::uint8_t request[] = {1, 2, 3};
    // The reply arguments are left out, and the log shows that the library then receives a null
    // reply of size 0.
    EXPECT_EQ(pcm->PcmExchangeDataScanner(handle, request, 3), 0u);
    // This was the last hold, so the library goes at once: in the log PcmUninitialize directly
    // follows the close.
    EXPECT_EQ(pcm->PcmClosePrinter(handle), 0u);
    EXPECT_EQ(pcm->getOpenCount(handle), 0u);
    EXPECT_EQ(pcm->PcmClosePrinter(handle), PcmClient::kUnknownHandle);
    EXPECT_EQ(calls(), (Calls{kInitialize, kGetClientId, "PcmOpenPrinter id=4711 name=lobby",
                              "PcmGetLongPrinter id=4711 handle=256 name=pages",
                              "PcmExchangeDataScanner id=4711 handle=256 request=3 reply=null size=0 returned=word",
                              "PcmClosePrinter id=4711 handle=256", kUninitialize}));
    expectIdle(*pcm);
}

TEST_F(PcmClientTest, AFailedOpenGivesItsHoldsBack) {
    putLibrary();
    answer("PcmOpenPrinter=2");
    auto pcm = client();
    PcmClient::Handle handle = 77;
    EXPECT_EQ(pcm->PcmOpenPrinter("lobby", &handle), 2u);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(pcm->getOpenCount(0x100), 0u);
    expectIdle(*pcm);
}

TEST_F(PcmClientTest, ClosingAllPrintersClosesEveryOpenHandle) {
    putLibrary();
    auto pcm = client();
    PcmClient::Handle first = 0;
    PcmClient::Handle second = 0;
    ASSERT_EQ(pcm->PcmOpenPrinter("one", &first), 0u);
    ASSERT_EQ(pcm->PcmOpenPrinter("two", &second), 0u);
    // Each open handle holds the library once, so two opens make two users.
    EXPECT_EQ(pcm->getLibraryUsers(), 2u);
    EXPECT_EQ(pcm->closePrinters(), 0u);
    EXPECT_EQ(pcm->getOpenCount(first), 0u);
    EXPECT_EQ(pcm->getOpenCount(second), 0u);
    expectIdle(*pcm);
}

TEST_F(PcmClientTest, FunctionsWithoutAClientIdAreCalledWithoutAskingForOne) {
    putLibrary();
    auto pcm = client();
    EXPECT_EQ(pcm->PcmResume(), 0u);
    EXPECT_EQ(calls(), (Calls{kInitialize, "PcmResume", kUninitialize}));
    EXPECT_EQ(pcm->PcmSuspend(), 127u);
    expectIdle(*pcm);
    // The calls above have logged an initialisation, which would hide that PcmInstall does without
    // one.
    forgetCalls();
    EXPECT_EQ(pcm->PcmInstall("x"), 0u);  // under a handle of its own: no PcmInitialize
    EXPECT_EQ(calls(), Calls{"PcmInstall text=x"});
    expectIdle(*pcm);
}

// Like an open handle, a registration keeps its hold on the library and the id after the call has
// returned; only the matching call to unregister gives it back.
TEST_F(PcmClientTest, ASystemRegistrationHoldsUntilItIsUndone) {
    putLibrary();
    auto pcm = client();
    EXPECT_EQ(pcm->PcmRegisterForSystemNotifications(nullptr, nullptr), 0u);
    EXPECT_TRUE(libraryLoaded());
    EXPECT_EQ(pcm->getClientIdUsers(), 1u);
    EXPECT_EQ(pcm->PcmUnregisterForSystemNotifications(), 0u);
    expectIdle(*pcm);
}

// Asks no network: records the name the host check would look up and answers for it.
class RecordingClient : public PcmClient {
public:
    RecordingClient(HMODULE module, const std::string& host) : PcmClient(module, host, false) {}
    std::vector<std::string> asked;

protected:
    // Answers with an error so that a lookup cannot go unnoticed: a result of 0 from checkHost
    // means the network was not asked.
    Status networkResourceStatus(const std::string& remoteName) override {
        asked.push_back(remoteName);
        return ERROR_BAD_NETPATH;
    }
};

std::string computerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Holds the size of the buffer on the way in and, after success, the length of the name
    // without its closing null.
    DWORD length = sizeof name;
    ::GetComputerNameA(name, &length);
    return std::string(name, length);
}

// Changes only the letters A to Z, whatever the locale: LOBBY-1 becomes lobby-1.
std::string lowered(std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// The computer's own name counts as local in either case, with or without two leading backslashes.
// Other names are looked up with two backslashes in front, unless the first or second character is
// already a backslash, in which case they are used as they stand. The whole name is compared, so
// the own name with an x added is another computer.
TEST_F(PcmClientTest, TheHostCheckAsksTheNetworkOnlyForAnotherComputer) {
    const std::string computer = computerName();
    // An empty name would turn the cases below into copies of the empty host.
    ASSERT_FALSE(computer.empty());
    const std::string local[] = {"", computer, lowered(computer), "\\\\" + computer, "\\\\" + lowered(computer)};
    for (const std::string& host : local) {
        SCOPED_TRACE(host);
        RecordingClient pcm(plugin.get(), host);
        EXPECT_EQ(pcm.checkHost(), 0u);
        EXPECT_TRUE(pcm.asked.empty());
    }
    struct RemoteCase {
        std::string host;
        std::string asked;
    };
    const RemoteCase remote[] = {
        {"printhost", "\\\\printhost"},
        {"\\\\printhost", "\\\\printhost"},
        {"\\" + computer, "\\" + computer},    // one backslash is no local name
        {"x\\" + computer, "x\\" + computer},  // a backslash second: taken as it is
        {computer + "x", "\\\\" + computer + "x"},
    };
    for (const RemoteCase& c : remote) {
        SCOPED_TRACE(c.host);
        RecordingClient pcm(plugin.get(), c.host);
        EXPECT_EQ(pcm.checkHost(), static_cast<std::uint32_t>(ERROR_BAD_NETPATH));
        EXPECT_EQ(pcm.asked, std::vector<std::string>{c.asked});
    }
}

TEST_F(PcmClientTest, AnUnreachableHostEndsTheCallBeforeTheIdIsAskedFor) {
    putLibrary();
    RecordingClient pcm(plugin.get(), "printhost");
    EXPECT_EQ(pcm.PcmDiscovery("NETWORK_TRANSPORT", ""), static_cast<std::uint32_t>(ERROR_BAD_NETPATH));
    // The library is initialised before the host is checked, so it also has to be uninitialised
    // when the check fails.
    EXPECT_EQ(calls(), (Calls{kInitialize, kUninitialize}));
    expectIdle(pcm);
}

}  // namespace
