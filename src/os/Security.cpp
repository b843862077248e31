#include "os/Security.h"

#include <aclapi.h>

#include "net/Win32Exception.h"
#include "os/OsVersion.h"

// The handle of an object created with these attributes is not inherited: a child process that
// the host starts with inheritance must not keep the plug-in's registry keys open. Whether the
// descriptor's entries pass to objects created below is the descriptor's own matter.
Security::Security()
    : attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE}, enabled_(OsVersion::getInstance().isNT()) {}

Security::~Security() = default;

SECURITY_ATTRIBUTES* Security::getSecurityAttributes() { return &attributes_; }

void Security::doApply(HANDLE object) {
    if (!enabled_ || descriptor() == nullptr) return;
    if (!::SetKernelObjectSecurity(object, DACL_SECURITY_INFORMATION, descriptor())) {
        throwLastWin32Error("Security::doApply() SetKernelObjectSecurity failed ", "Security", __LINE__);
    }
}

void Security::doApply(HKEY key) {
    if (!enabled_ || descriptor() == nullptr) return;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL accessList = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor(), &present, &accessList, &defaulted)) {
        throwLastWin32Error("Security::doApply() GetSecurityDescriptorDacl failed ", "Security", __LINE__);
    }
    const DWORD status =
        ::SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, accessList, nullptr);
    if (status != ERROR_SUCCESS) throw Win32Exception("Security::doApply() SetSecurityInfo failed ", status, "Security", __LINE__);
}
