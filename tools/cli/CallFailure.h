#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A call that returned a non-zero Win32 code: an export of the plug-in, or the loading of it.
// `what` names the call ("Discover", "LoadLibraryA(C:\x\cvntncf.dll)"); `explanation`, when not
// empty, says in a few words what the code means for this call. Exit status 1.
class CallFailure : public std::runtime_error {
public:
    CallFailure(const std::string& what, std::uint32_t code, const std::string& explanation = std::string());
    std::uint32_t code() const noexcept { return code_; }
    const std::string& explanation() const noexcept { return explanation_; }

private:
    std::uint32_t code_;
    std::string explanation_;
};
