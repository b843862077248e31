#pragma once
// The typed look-up of a library's export, in place of a cast at every call site.

#include <windows.h>

#include <cstring>
#include <type_traits>

// The export `name` of `module` as a pointer to the function type the caller names; null when
// the library has no such export, with GetLastError() still that of GetProcAddress. The bytes
// are copied rather than cast: the compilers warn about casts between function pointer types.
template <class Function>
Function getProcAddressAs(HMODULE module, const char* name) noexcept {
    static_assert(std::is_pointer<Function>::value && std::is_function<std::remove_pointer_t<Function>>::value,
                  "getProcAddressAs needs a pointer to a function type");
    static_assert(sizeof(Function) == sizeof(FARPROC), "function pointers of one size");
    const FARPROC address = ::GetProcAddress(module, name);
    Function typed = nullptr;
    std::memcpy(&typed, &address, sizeof typed);
    return typed;
}
