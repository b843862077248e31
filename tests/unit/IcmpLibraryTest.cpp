/*
 * Checks that the table of echo functions is filled from the system's own iphlpapi.dll, then uses
 * it for one real echo. The addresses in the table are compared with those looked up by name in
 * the loaded module, and the module's path with the system folder. The second test passes the same
 * table to answersEcho.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "configure/Reachability.h"
#include "os/ProcAddress.h"
#include "settings/IcmpLibrary.h"

namespace {

// Erases an entry's type, to compare it with a looked-up address.
template <class Function>
void (*untyped(Function entry))() {
    // The result serves for comparison alone; a call through this type would have the wrong
    // signature.
    return reinterpret_cast<void (*)()>(entry);
}

std::string lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 can give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(IcmpLibrary, EachEntryIsTheExportOfItsNameInTheSystemFolder) {
    const IcmpLibrary* icmp = IcmpLibrary::getInstance();
    ASSERT_NE(icmp, nullptr);
    EXPECT_EQ(IcmpLibrary::getInstance(), icmp) << "one table for the process";
    // GetModuleHandleA finds a module but does not load it, so a result means the table already
    // holds it.
    HMODULE library = ::GetModuleHandleA("iphlpapi.dll");
    ASSERT_NE(library, nullptr) << "the table keeps the library loaded";

    char path[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    const DWORD pathLength = ::GetModuleFileNameA(library, path, MAX_PATH);
    const UINT folderLength = ::GetSystemDirectoryA(folder, MAX_PATH);
    ASSERT_GT(pathLength, 0u);
    ASSERT_GT(folderLength, 0u);
    EXPECT_EQ(lower(std::string(path, pathLength)), lower(std::string(folder, folderLength) + "\\iphlpapi.dll"));

    const struct {
        const char* name;
        void (*address)();
    } entries[] = {
        {"IcmpCreateFile", untyped(icmp->IcmpCreateFile)},
        {"IcmpCloseHandle", untyped(icmp->IcmpCloseHandle)},
        {"IcmpSendEcho2", untyped(icmp->IcmpSendEcho2)},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.address, getProcAddressAs<void (*)()>(library, entry.name));
    }
}

// The one echo that a test may send to a real address: the loopback address, which never
// leaves the machine.
TEST(IcmpLibrary, TheLoopbackAddressAnswersTheSystemsEcho) {
    EXPECT_TRUE(answersEcho(IcmpLibrary::getInstance(), PingSettings(), 0x7F000001));
}

}  // namespace
