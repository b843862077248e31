#pragma once

#include <cstdint>
#include <string>

// The fixed part of a Windows version resource (VS_VERSIONINFO), read from its bytes as
// FindResource gives them: the root block's length, value length and type words, its key
// "VS_VERSION_INFO" in UTF-16 with its NUL, padding to a 32-bit boundary, then the 52-byte
// VS_FIXEDFILEINFO, which starts with the signature 0xFEEF04BD. Every word is little-endian.
namespace versionResource {

struct FileVersion {
    std::uint16_t major, minor, patch, build;
};

// False when the bytes are not such a resource.
bool fileVersion(const std::string& bytes, FileVersion& version);
// "major.minor.patch", with ".build" when the build is not 0.
std::string text(const FileVersion& version);

}  // namespace versionResource
