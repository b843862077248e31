/*
 * Owns one loaded Win32 library and frees it on destruction; a null handle owns nothing.
 */
#pragma once

#include <windows.h>

#include <utility>

// A loaded library that frees itself.
class ModuleHandle {
public:
    explicit ModuleHandle(HMODULE module = nullptr) noexcept : module_(module) {}
    ~ModuleHandle() {
        if (module_) ::FreeLibrary(module_);
    }
    // The source is left null, so that only the new owner calls FreeLibrary.
    ModuleHandle(ModuleHandle&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
    ModuleHandle& operator=(ModuleHandle&&) = delete;
    ModuleHandle(const ModuleHandle&) = delete;
    ModuleHandle& operator=(const ModuleHandle&) = delete;

    HMODULE get() const noexcept { return module_; }

private:
    HMODULE module_;
};
