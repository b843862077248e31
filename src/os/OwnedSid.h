#pragma once

#include <windows.h>

#include <utility>

// A security identifier made by AllocateAndInitializeSid, released with FreeSid.
class OwnedSid {
public:
    explicit OwnedSid(PSID sid = nullptr) noexcept : sid_(sid) {}
    ~OwnedSid() { reset(); }
    OwnedSid(OwnedSid&& other) noexcept : sid_(std::exchange(other.sid_, nullptr)) {}
    OwnedSid& operator=(OwnedSid&& other) noexcept {
        if (this != &other) {
            reset();
            sid_ = std::exchange(other.sid_, nullptr);
        }
        return *this;
    }
    OwnedSid(const OwnedSid&) = delete;
    OwnedSid& operator=(const OwnedSid&) = delete;

    PSID get() const noexcept { return sid_; }
    explicit operator bool() const noexcept { return sid_ != nullptr; }
    void reset(PSID sid = nullptr) noexcept {
        if (sid_ != nullptr) ::FreeSid(sid_);
        sid_ = sid;
    }

private:
    PSID sid_;
};
