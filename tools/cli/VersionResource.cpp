#include "VersionResource.h"

#include <cstddef>

namespace {

const char16_t kRootKey[] = u"VS_VERSION_INFO";
constexpr std::uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr std::size_t kFixedSize = 52;

// The caller must have checked that at + 1 lies within the bytes.
std::uint32_t word16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t word32(const std::string& bytes, std::size_t at) { return word16(bytes, at) | word16(bytes, at + 2) << 16; }

}  // namespace

namespace versionResource {

bool fileVersion(const std::string& bytes, FileVersion& version) {
    constexpr std::size_t kKeyChars = sizeof kRootKey / sizeof kRootKey[0];  // with the NUL
    constexpr std::size_t kKeyEnd = 6 + 2 * kKeyChars;
    constexpr std::size_t kFixedAt = (kKeyEnd + 3) & ~std::size_t(3);
    if (bytes.size() < kFixedAt + kFixedSize) return false;
    const std::size_t length = word16(bytes, 0);
    if (length < kFixedAt + kFixedSize || length > bytes.size()) return false;
    if (word16(bytes, 2) < kFixedSize) return false;  // the value is the fixed part
    for (std::size_t index = 0; index < kKeyChars; ++index) {
        if (word16(bytes, 6 + 2 * index) != static_cast<std::uint32_t>(kRootKey[index])) return false;
    }
    if (word32(bytes, kFixedAt) != kFixedSignature) return false;
    const std::uint32_t high = word32(bytes, kFixedAt + 8);
    const std::uint32_t low = word32(bytes, kFixedAt + 12);
    version = {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high & 0xFFFF),
               static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low & 0xFFFF)};
    return true;
}

std::string text(const FileVersion& version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    if (version.build != 0) text += "." + std::to_string(version.build);
    return text;
}

}  // namespace versionResource
