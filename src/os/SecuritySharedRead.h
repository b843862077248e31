#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "os/OwnedSid.h"
#include "os/Security.h"

// The descriptor given to the registry keys the plug-in creates under HKEY_LOCAL_MACHINE: every
// account may read them, only the administrators and the system may change them. Its access
// list holds three allowing entries, in this order:
//     Everyone (S-1-1-0)                  GENERIC_READ
//     BUILTIN\Administrators (S-1-5-32-544) GENERIC_ALL
//     LOCAL SYSTEM (S-1-5-18)             GENERIC_ALL
// each marked container-inherit when made inheritable, so that keys created below get them too.
// (That inheritance is of the entries, between keys; the handles of the keys are never
// inherited by child processes: the attributes say so.)
// The service acts on what these keys hold, so no ordinary account may rewrite them.
class SecuritySharedRead : public Security {
public:
    static constexpr std::uint32_t kEntries = 3;
    static constexpr std::uint32_t kDescriptorSize = 40;  // an absolute descriptor on x64

    // Builds the descriptor on an NT-family system; elsewhere the attributes carry none.
    // Raises Win32Exception, with the failed call's error, when a step fails.
    explicit SecuritySharedRead(bool inheritable);
    ~SecuritySharedRead() override;

    // The access list's size for the three entries: the list header plus, for each entry, the
    // entry header and the length of its SID. 0 when not enabled.
    std::uint32_t accessListSize() const { return accessListSize_; }
    PACL accessList() const { return reinterpret_cast<PACL>(accessList_.get()); }

    // Allocates the three SIDs (part of construction).
    void setSecurityIds();

private:
    std::unique_ptr<std::uint8_t[]> descriptor_;
    std::unique_ptr<std::uint8_t[]> accessList_;
    OwnedSid everyone_;
    OwnedSid administrators_;
    OwnedSid system_;
    std::uint32_t accessListSize_;
};
