#pragma once

#include <windows.h>

// The holder of a security descriptor and of the SECURITY_ATTRIBUTES that carry it. A subclass
// builds the descriptor; on a system outside the NT family there is none, and the attributes
// then give the system's default security.
class Security {
public:
    virtual ~Security() = 0;
    Security(const Security&) = delete;
    Security& operator=(const Security&) = delete;

    // The attributes to pass when creating an object: length 24, inherit-handle FALSE, and the
    // subclass's descriptor (none until it sets one).
    virtual SECURITY_ATTRIBUTES* getSecurityAttributes();
    // Sets the descriptor's access list on a kernel object (SetKernelObjectSecurity).
    virtual void doApply(HANDLE object);
    // Sets the descriptor's access list on an open registry key (SetSecurityInfo).
    virtual void doApply(HKEY key);

    bool isEnabled() const { return enabled_; }

protected:
    // Reads the NT-family test from OsVersion; raises the version's load failure, if any.
    Security();
    void setDescriptor(PSECURITY_DESCRIPTOR descriptor) { attributes_.lpSecurityDescriptor = descriptor; }
    PSECURITY_DESCRIPTOR descriptor() const { return attributes_.lpSecurityDescriptor; }

private:
    SECURITY_ATTRIBUTES attributes_;
    bool enabled_;
};
