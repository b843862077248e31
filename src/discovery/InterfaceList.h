#pragma once

#include <cstdint>

// Reads the reply of the interface-list request (entries of 76 bytes: flags at 0, the
// interface's socket address at 4, its netmask's at 52) without Windows headers.
class InterfaceList {
public:
    // `byteCount` is what the request returned; at most `capacity` bytes are read.
    InterfaceList(const std::uint8_t* bytes, std::uint32_t byteCount, std::uint32_t capacity);

    std::uint32_t size() const { return count_; }
    // The netmask (host order) of the first entry that is up and carries the address.
    bool findNetmask(std::uint32_t hostOrderAddress, std::uint32_t& mask) const;

private:
    const std::uint8_t* bytes_;
    std::uint32_t count_;
};
