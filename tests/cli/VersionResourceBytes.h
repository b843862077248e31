#pragma once
// The bytes of a version resource, for the tests of its reader and of cvnt --version.

#include <cstdint>
#include <string>

namespace versionResourceBytes {

inline void put16(std::string& bytes, std::uint32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(std::string& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// A VS_VERSIONINFO root block as a resource compiler lays it out, with a child block after the
// fixed part as real resources have.
inline std::string resource(std::uint16_t major, std::uint16_t minor, std::uint16_t patch, std::uint16_t build,
                            const std::u16string& key = u"VS_VERSION_INFO", std::uint32_t signature = 0xFEEF04BDu,
                            std::uint32_t valueLength = 52) {
    std::string bytes;
    put16(bytes, 0);  // the length, written at the end
    put16(bytes, valueLength);
    put16(bytes, 0);
    for (char16_t c : key) put16(bytes, c);
    put16(bytes, 0);
    while (bytes.size() % 4 != 0) bytes += '\0';
    put32(bytes, signature);
    put32(bytes, 0x00010000u);
    put32(bytes, std::uint32_t(major) << 16 | minor);
    put32(bytes, std::uint32_t(patch) << 16 | build);
    put32(bytes, std::uint32_t(major) << 16 | minor);  // product version
    put32(bytes, std::uint32_t(patch) << 16 | build);
    for (int word = 0; word < 7; ++word) put32(bytes, 0);
    bytes += std::string(24, 'x');  // a StringFileInfo child, not read
    bytes[0] = static_cast<char>(bytes.size() & 0xFF);
    bytes[1] = static_cast<char>(bytes.size() >> 8);
    return bytes;
}

}  // namespace versionResourceBytes
