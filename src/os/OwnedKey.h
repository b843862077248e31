#pragma once

#include <windows.h>

#include <utility>

// An open registry key that closes itself. Predefined roots (HKEY_LOCAL_MACHINE and the like)
// are never held here: only handles that RegOpenKeyExA or RegCreateKeyExA returned.
class OwnedKey {
public:
    explicit OwnedKey(HKEY key = nullptr) noexcept : key_(key) {}
    ~OwnedKey() { reset(); }
    OwnedKey(OwnedKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    OwnedKey& operator=(OwnedKey&& other) noexcept {
        if (this != &other) {
            reset();
            key_ = std::exchange(other.key_, nullptr);
        }
        return *this;
    }
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;

    HKEY get() const noexcept { return key_; }
    explicit operator bool() const noexcept { return key_ != nullptr; }
    void reset(HKEY key = nullptr) noexcept {
        if (key_ != nullptr) ::RegCloseKey(key_);  // its result tells nothing the caller could act on
        key_ = key;
    }

private:
    HKEY key_;
};
