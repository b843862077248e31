/*
 * Builds an access list of three allowing entries and hangs it on an absolute descriptor. The
 * constructor works in a fixed order: descriptor, SIDs, size of the list, the list itself, and
 * last the descriptor's link to it. The base class learns of the descriptor only when every step
 * has succeeded, so doApply() never sees a half-built one. When isEnabled() is false nothing is
 * allocated, and doApply() returns at once.
 */
#include "os/SecuritySharedRead.h"

#include "net/Win32Exception.h"

namespace {

constexpr const char* kFile = "SecuritySharedRead";

// Header of an ACCESS_ALLOWED_ACE without the first DWORD of the SID that it overlays.
constexpr std::uint32_t kEntryHeader = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);

// The count says how many of the two subauthorities go into the SID; with 1, `second` is ignored.
// The caller owns the result.
PSID allocateSid(SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD first, DWORD second) {
    PSID sid = nullptr;
    if (!::AllocateAndInitializeSid(&authority, count, first, second, 0, 0, 0, 0, 0, 0, &sid)) {
        throwLastWin32Error("SecuritySharedRead::setSecurityIds() AllocateAndInitializeSid failed", kFile, __LINE__);
    }
    return sid;
}

}  // namespace

SecuritySharedRead::SecuritySharedRead(bool inheritable) : accessListSize_(0) {
    if (!isEnabled()) return;

    descriptor_.reset(new std::uint8_t[kDescriptorSize]());
    static_assert(sizeof(SECURITY_DESCRIPTOR) <= kDescriptorSize, "the absolute descriptor does not fit");
    if (!::InitializeSecurityDescriptor(descriptor_.get(), SECURITY_DESCRIPTOR_REVISION)) {
        throwLastWin32Error("SecuritySharedRead::SecuritySharedRead() InitializeSecurityDescriptor failed", kFile, __LINE__);
    }

    setSecurityIds();

    struct Entry {
        PSID sid;
        DWORD rights;
    };
    // The SID pointers are borrowed from the OwnedSid members, so setSecurityIds() must have run
    // first.
    const Entry entries[kEntries] = {
        {everyone_.get(), GENERIC_READ},
        {administrators_.get(), GENERIC_ALL},
        {system_.get(), GENERIC_ALL},
    };

    // A SID takes 8 bytes plus 4 per subauthority: 12, 16 and 12 here. With the 8-byte list header
    // and 8 bytes of header per entry that makes 8 + 20 + 24 + 20 = 72.
    std::uint32_t size = sizeof(ACL);
    for (const Entry& entry : entries) {
        if (!::IsValidSid(entry.sid)) {
            throwLastWin32Error("SecuritySharedRead::SecuritySharedRead() IsValidSid failed", kFile, __LINE__);
        }
        size += kEntryHeader + ::GetLengthSid(entry.sid);
    }
    // Entries are DWORD-aligned; the SIDs used here all have lengths that are multiples of 4.
    accessList_.reset(new std::uint8_t[size]());
    if (!::InitializeAcl(accessList(), size, ACL_REVISION)) {
        throwLastWin32Error("SecuritySharedRead::SecuritySharedRead() InitializeAcl failed", kFile, __LINE__);
    }
    const DWORD flags = inheritable ? CONTAINER_INHERIT_ACE : 0;
    for (const Entry& entry : entries) {
        if (!::AddAccessAllowedAceEx(accessList(), ACL_REVISION, flags, entry.rights, entry.sid)) {
            throwLastWin32Error("SecuritySharedRead::SecuritySharedRead() AddAccessAllowedAceEx failed", kFile, __LINE__);
        }
    }
    // The descriptor keeps a pointer to the list, not a copy, so accessList_ must live as long as
    // descriptor_.
    if (!::SetSecurityDescriptorDacl(descriptor_.get(), TRUE, accessList(), FALSE)) {
        throwLastWin32Error("SecuritySharedRead::SecuritySharedRead() SetSecurityDescriptorDacl failed", kFile, __LINE__);
    }
    accessListSize_ = size;
    setDescriptor(descriptor_.get());
}

// The members release the SIDs and the two blocks; the attributes stop pointing at the
// descriptor first.
SecuritySharedRead::~SecuritySharedRead() { setDescriptor(nullptr); }

void SecuritySharedRead::setSecurityIds() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    everyone_.reset(allocateSid(world, 1, SECURITY_WORLD_RID, 0));
    administrators_.reset(allocateSid(nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS));
    system_.reset(allocateSid(nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0));
}
