/*
 * Checks the security descriptor that lets everyone read while only administrators and the system
 * have full access, together with the Windows version record. Access lists are unpacked into plain
 * entries that own copies of their SIDs, then compared with SIDs made by Windows itself. The same
 * unpacking serves the descriptor in memory and the one read back from a kernel object.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <vector>

#include "os/OsVersion.h"
#include "os/SecuritySharedRead.h"

namespace {

// A well-known SID made by the system, for comparison with the ones the descriptor holds.
std::vector<std::uint8_t> wellKnown(WELL_KNOWN_SID_TYPE type) {
    // The buffer starts at the largest size a SID can have. The call puts the real length into
    // `size`, and the vector is cut to it, as trailing zeros would spoil the comparison.
    std::vector<std::uint8_t> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    // An empty result means failure. Callers should rule it out before they rely on a comparison.
    if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

struct Entry {
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    std::vector<std::uint8_t> sid;
};

std::vector<Entry> entriesOf(PSECURITY_DESCRIPTOR descriptor) {
    std::vector<Entry> entries;
    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL list = nullptr;
    // A missing or null list gives no entries, so the callers' check for three of them fails.
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || list == nullptr) return entries;
    EXPECT_FALSE(defaulted);
    for (DWORD i = 0; i < list->AceCount; ++i) {
        // Reads the entry with the layout of an allowing one. The type is copied along, so the
        // caller can check that it was one.
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!::GetAce(list, i, reinterpret_cast<void**>(&ace))) break;
        // SidStart is merely the first part of a SID of variable length, so its address is taken
        // and the length asked for. The bytes are copied because the list belongs to the
        // descriptor.
        PSID sid = &ace->SidStart;
        const auto* bytes = static_cast<const std::uint8_t*>(sid);
        entries.push_back({ace->Header.AceType, ace->Header.AceFlags, ace->Mask,
                           std::vector<std::uint8_t>(bytes, bytes + ::GetLengthSid(sid))});
    }
    return entries;
}

TEST(OsVersion, TheSystemIsOfTheNtFamilyWithTheExtendedRecord) {
    const OsVersion& version = OsVersion::getInstance();
    EXPECT_TRUE(version.isNT());
    EXPECT_TRUE(version.isNT5OrLater());
    EXPECT_GE(version.info().dwMajorVersion, 5u);
    EXPECT_EQ(version.info().dwOSVersionInfoSize, sizeof(OSVERSIONINFOEXA));
    // Five 4-byte fields, 128 characters and 8 bytes of small fields: 20 + 128 + 8.
    EXPECT_EQ(sizeof(OSVERSIONINFOEXA), 156u);
}

TEST(SecuritySharedRead, EveryoneMayReadAndOnlyAdministratorsAndSystemMayChange) {
    const std::vector<std::uint8_t> everyone = wellKnown(WinWorldSid);
    const std::vector<std::uint8_t> administrators = wellKnown(WinBuiltinAdministratorsSid);
    const std::vector<std::uint8_t> system = wellKnown(WinLocalSystemSid);
    ASSERT_FALSE(everyone.empty());
    ASSERT_FALSE(administrators.empty());
    ASSERT_FALSE(system.empty());

    struct InheritCase {
        bool inheritable;
        BYTE flags;
    };
    // The flag changes only whether keys below inherit the entries; who gets which rights is the
    // same in both rows.
    const InheritCase cases[] = {{true, CONTAINER_INHERIT_ACE}, {false, 0}};
    for (const InheritCase& c : cases) {
        SCOPED_TRACE(c.inheritable);
        SecuritySharedRead security(c.inheritable);
        ASSERT_TRUE(security.isEnabled());
        SECURITY_ATTRIBUTES* attributes = security.getSecurityAttributes();
        // The size in a 64-bit build: 4 bytes of length, 8 of pointer and 4 of flag, with 4 bytes
        // of padding after the length and after the flag.
        EXPECT_EQ(attributes->nLength, 24u);
        // The entries are inherited by keys below; the handle is not inherited by child processes.
        EXPECT_EQ(attributes->bInheritHandle, FALSE);
        ASSERT_NE(attributes->lpSecurityDescriptor, nullptr);
        EXPECT_TRUE(::IsValidSecurityDescriptor(attributes->lpSecurityDescriptor));

        const std::vector<Entry> entries = entriesOf(attributes->lpSecurityDescriptor);
        ASSERT_EQ(entries.size(), 3u);
        // Compared by position, so the order of the entries is part of what is checked.
        const Entry expected[] = {
            {ACCESS_ALLOWED_ACE_TYPE, c.flags, GENERIC_READ, everyone},
            {ACCESS_ALLOWED_ACE_TYPE, c.flags, GENERIC_ALL, administrators},
            {ACCESS_ALLOWED_ACE_TYPE, c.flags, GENERIC_ALL, system},
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(entries[i].type, expected[i].type);
            EXPECT_EQ(entries[i].flags, expected[i].flags);
            EXPECT_EQ(entries[i].mask, expected[i].mask);
            EXPECT_EQ(entries[i].sid, expected[i].sid);
        }
        // Nothing lets an ordinary account change the key or its access list.
        const ACCESS_MASK changing = GENERIC_ALL | GENERIC_WRITE | WRITE_DAC | WRITE_OWNER | DELETE | KEY_SET_VALUE |
                                     KEY_CREATE_SUB_KEY;
        // Entry 0 is the one for everyone. Generic read is a bit of its own, so it shares none
        // with the rights listed above.
        EXPECT_EQ(entries[0].mask & changing, 0u);
    }
}

TEST(SecuritySharedRead, TheAccessListIsSizedForItsThreeEntries) {
    SecuritySharedRead security(true);
    // 8 bytes of list header; per entry 8 bytes of header and the SID: 12 (Everyone),
    // 16 (Administrators), 12 (System).
    EXPECT_EQ(security.accessListSize(), 8u + (8u + 12u) + (8u + 16u) + (8u + 12u));
    ACL_SIZE_INFORMATION size = {};
    ASSERT_TRUE(::GetAclInformation(security.accessList(), &size, sizeof size, AclSizeInformation));
    EXPECT_EQ(size.AclBytesInUse, security.accessListSize());
    // The list is filled to its last byte: 8 + 20 + 24 + 20 = 72. A further entry needs a larger
    // size first.
    EXPECT_EQ(size.AclBytesFree, 0u);
}

TEST(SecuritySharedRead, ItsAccessListCanBeSetOnAKernelObject) {
    // An event has no children, so the entries need not be inheritable.
    SecuritySharedRead security(false);
    HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    security.doApply(event);
    // The first query has no buffer and serves only to learn the size; the second one fills a
    // buffer of that size.
    DWORD needed = 0;
    ::GetKernelObjectSecurity(event, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<std::uint8_t> buffer(needed);
    const BOOL read = ::GetKernelObjectSecurity(event, DACL_SECURITY_INFORMATION, buffer.data(), needed, &needed);
    ::CloseHandle(event);
    // Asserted after the event is closed, so that a failure here leaves no handle open.
    ASSERT_TRUE(read);
    const std::vector<Entry> applied = entriesOf(buffer.data());
    // The size is checked first because the lines below index the entries directly.
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].sid, wellKnown(WinWorldSid));
    EXPECT_EQ(applied[1].sid, wellKnown(WinBuiltinAdministratorsSid));
    EXPECT_EQ(applied[2].sid, wellKnown(WinLocalSystemSid));
}

}  // namespace
