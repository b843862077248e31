#include "ZipArchive.h"

#include <array>
#include <stdexcept>

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfCentralDirectory = 0x06054b50;
// 2.0: what a reader needs for folders in names (stored entries alone would need 1.0).
constexpr std::uint16_t kVersionNeeded = 20;
// Made by: MS-DOS attributes (upper byte 0), version 2.0.
constexpr std::uint16_t kVersionMadeBy = 20;
constexpr std::uint16_t kStored = 0;
// MS-DOS date of 1980-01-01: (year - 1980) << 9 | month << 5 | day; the time 00:00:00 is 0.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint16_t kDosTime = 0;
constexpr std::size_t kMaxEntries = 0xFFFF;
constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFu;

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The table of the byte-at-a-time CRC: entry n is the CRC register after shifting n through.
std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The fields that the local and the central header share, from "version needed" to the
// extra field's length.
void putCommon(std::string& out, std::uint32_t crc, std::uint32_t size, std::size_t nameLength) {
    put16(out, kVersionNeeded);
    put16(out, 0);  // general purpose flags: none (the sizes stand in the header itself)
    put16(out, kStored);
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    put32(out, size);  // compressed size: stored, so the size itself
    put32(out, size);
    put16(out, static_cast<std::uint32_t>(nameLength));
    put16(out, 0);  // extra field length
}

}  // namespace

std::uint32_t ZipArchive::crc32(std::string_view data) {
    static const std::array<std::uint32_t, 256> table = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : data) c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void ZipArchive::add(const std::string& name, const std::string& content) {
    if (entries_.size() >= kMaxEntries) throw std::length_error("a ZIP archive without ZIP64 holds 65,535 entries");
    if (name.size() > 0xFFFF) throw std::length_error("a ZIP entry's name is at most 65,535 bytes");
    const std::uint64_t end = static_cast<std::uint64_t>(data_.size()) + 30 + name.size() + content.size();
    if (content.size() > kMaxOffset || end > kMaxOffset) {
        throw std::length_error("a ZIP archive without ZIP64 holds 4 GiB");
    }
    const Entry entry{name, crc32(content), static_cast<std::uint32_t>(content.size()),
                      static_cast<std::uint32_t>(data_.size())};
    put32(data_, kLocalHeader);
    putCommon(data_, entry.crc, entry.size, name.size());
    data_ += name;
    data_ += content;
    entries_.push_back(entry);
}

std::string ZipArchive::bytes() const {
    std::string directory;
    for (const Entry& entry : entries_) {
        put32(directory, kCentralHeader);
        put16(directory, kVersionMadeBy);
        putCommon(directory, entry.crc, entry.size, entry.name.size());
        put16(directory, 0);  // comment length
        put16(directory, 0);  // disk number
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, entry.offset);
        directory += entry.name;
    }
    if (static_cast<std::uint64_t>(data_.size()) + directory.size() > kMaxOffset) {
        throw std::length_error("a ZIP archive without ZIP64 holds 4 GiB");
    }
    std::string archive = data_ + directory;
    put32(archive, kEndOfCentralDirectory);
    put16(archive, 0);  // this disk
    put16(archive, 0);  // the disk of the directory
    put16(archive, static_cast<std::uint32_t>(entries_.size()));
    put16(archive, static_cast<std::uint32_t>(entries_.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, static_cast<std::uint32_t>(data_.size()));
    put16(archive, 0);  // comment length
    return archive;
}
