/*
 * Fetches lists of strings from calls that report the buffer size they need, and cuts the bytes at
 * their NULs.
 */
#include "BufferStrings.h"

#include <algorithm>

std::vector<std::string> BufferStrings::split(const char* data, std::size_t size) {
    std::vector<std::string> strings;
    std::size_t start = 0;
    while (start < size) {
        const char* end = std::find(data + start, data + size, '\0');
        const auto length = static_cast<std::size_t>(end - (data + start));
        strings.emplace_back(data + start, length);
        // Steps over the NUL too: "ab\0c\0" gives starts 0 and 3, and ends at 5.
        start += length + 1;
    }
    return strings;
}

std::uint32_t BufferStrings::read(const Call& call, std::vector<std::string>& strings) {
    strings.clear();
    char dummy[1] = {0};
    std::uint32_t needed = 0;
    std::uint32_t code = call(dummy, 0, &needed);
    std::vector<char> buffer;
    std::uint32_t size = 0;
    for (int attempt = 0; code == kInsufficientBuffer && needed != 0 && attempt < 4; ++attempt) {
        size = needed;
        buffer.assign(size, '\0');
        // Cleared so that a call answering 122 without writing a size ends the loop.
        needed = 0;
        code = call(buffer.data(), size, &needed);
    }
    // The size reported may exceed the buffer, so the split is held to the bytes allocated.
    if (code == 0 && !buffer.empty()) strings = split(buffer.data(), std::min(needed, size));
    return code;
}
