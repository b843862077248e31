#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

// What one interface-list request reported.
enum class ListRequest { kDone, kBufferTooSmall, kFailed };

// The interface list, asked for with a buffer that grows: 1024 bytes first, doubled while the
// request says that the buffer is too small, up to kMaxListBytes (far beyond the addresses of
// any real host). `request` fills (buffer, size) and sets the bytes it returned. The result
// holds the returned bytes, none when the request failed or the list outgrew the bound.
using ListRequestCall = std::function<ListRequest(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& returned)>;
std::vector<std::uint8_t> fetchInterfaceList(const ListRequestCall& request);

constexpr std::uint32_t kFirstListBytes = 1024;
constexpr std::uint32_t kMaxListBytes = 1u << 20;
