#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A call that returned a non-zero Win32 code: an export of the plug-in, or the loading of it.
// `what` names the call ("Discover", "LoadLibraryA(C:\x\cvntncf.dll)"). Exit status 1.
class CallFailure : public std::runtime_error {
public:
    CallFailure(const std::string& what, std::uint32_t code);
    std::uint32_t code() const noexcept { return code_; }

private:
    std::uint32_t code_;
};
