/*
 * Fetches the system's interface list into a buffer of sufficient size and finds the netmask that
 * belongs to an address in it. fetchInterfaceList repeats the caller's request with larger buffers
 * and trims the result to the bytes returned. InterfaceList then reads those bytes in place, so
 * they must outlive it.
 */
#include "discovery/InterfaceList.h"

namespace {

constexpr std::uint32_t kEntrySize = 76;
constexpr std::uint32_t kFlagsOffset = 0;
constexpr std::uint32_t kAddressOffset = 8;   // the address field of the sockaddr at offset 4
constexpr std::uint32_t kNetmaskOffset = 56;  // the address field of the sockaddr at offset 52
constexpr std::uint32_t kUp = 1;

std::uint32_t bigEndian32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

std::uint32_t littleEndian32(const std::uint8_t* at) {
    return std::uint32_t{at[3]} << 24 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[1]} << 8 | at[0];
}

}  // namespace

// The division drops an incomplete last entry: 200 bytes count as 2 entries, and the 48 bytes left
// over are not read.
InterfaceList::InterfaceList(const std::uint8_t* bytes, std::uint32_t byteCount, std::uint32_t capacity)
    : bytes_(bytes), count_((byteCount < capacity ? byteCount : capacity) / kEntrySize) {}

// The mask is written only on success; otherwise the caller's value stays as it was.
bool InterfaceList::findNetmask(std::uint32_t hostOrderAddress, std::uint32_t& mask) const {
    for (std::uint32_t index = 0; index < count_; ++index) {
        const std::uint8_t* entry = bytes_ + index * kEntrySize;
        // Flags are a host-order word on the (little-endian) platform; addresses are network order.
        if ((littleEndian32(entry + kFlagsOffset) & kUp) == 0) continue;
        if (bigEndian32(entry + kAddressOffset) != hostOrderAddress) continue;
        mask = bigEndian32(entry + kNetmaskOffset);
        return true;
    }
    return false;
}

std::vector<std::uint8_t> fetchInterfaceList(const ListRequestCall& request) {
    // The first 1024 bytes hold 13 entries. Doubling up to 1048576 makes 11 attempts at most, each
    // with a fresh zeroed buffer.
    for (std::uint32_t size = kFirstListBytes; size <= kMaxListBytes; size *= 2) {
        std::vector<std::uint8_t> list(size, 0);
        std::uint32_t returned = 0;
        const ListRequest outcome = request(list.data(), size, returned);
        if (outcome == ListRequest::kBufferTooSmall) continue;
        if (outcome == ListRequest::kFailed) returned = 0;
        // The returned count is capped at the buffer size, so resize only ever shortens the list
        // and adds no entries.
        list.resize(returned < size ? returned : size);
        return list;
    }
    return {};
}
