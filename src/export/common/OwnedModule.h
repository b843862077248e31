#pragma once

#include <windows.h>

#include <utility>

// A reference to a loaded library, taken by a load of LibraryLoader, that frees itself.
class OwnedModule {
public:
    explicit OwnedModule(HMODULE module = nullptr) noexcept : module_(module) {}
    ~OwnedModule() { reset(); }
    OwnedModule(OwnedModule&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
    OwnedModule& operator=(OwnedModule&&) = delete;
    OwnedModule(const OwnedModule&) = delete;
    OwnedModule& operator=(const OwnedModule&) = delete;

    HMODULE get() const noexcept { return module_; }
    explicit operator bool() const noexcept { return module_ != nullptr; }
    // Gives the reference up without freeing it; the caller now accounts for it.
    HMODULE release() noexcept { return std::exchange(module_, nullptr); }
    void reset() noexcept {
        if (module_ != nullptr) ::FreeLibrary(module_);
        module_ = nullptr;
    }

private:
    HMODULE module_;
};
