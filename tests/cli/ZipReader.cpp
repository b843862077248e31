#include "ZipReader.h"

namespace {

std::uint32_t u16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t u32(const std::string& bytes, std::size_t at) { return u16(bytes, at) | u16(bytes, at + 2) << 16; }

}  // namespace

std::uint32_t ZipReader::bitwiseCrc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

const ZipReader::Entry* ZipReader::find(const std::vector<Entry>& entries, const std::string& name) {
    for (const Entry& entry : entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

bool ZipReader::read(const std::string& bytes, std::vector<Entry>& entries, std::string& error) {
    entries.clear();
    // The end record, without a comment: the last 22 bytes.
    if (bytes.size() < 22) return error = "shorter than an end record", false;
    const std::size_t end = bytes.size() - 22;
    if (u32(bytes, end) != 0x06054b50) return error = "no end record at the end", false;
    if (u16(bytes, end + 4) != 0 || u16(bytes, end + 6) != 0) return error = "more than one disk", false;
    const std::uint32_t count = u16(bytes, end + 10);
    if (u16(bytes, end + 8) != count) return error = "entry counts differ", false;
    const std::uint32_t directorySize = u32(bytes, end + 12);
    const std::uint32_t directoryAt = u32(bytes, end + 16);
    if (u16(bytes, end + 20) != 0) return error = "a comment", false;
    if (std::uint64_t(directoryAt) + directorySize != end) return error = "the directory does not end at the end record", false;

    std::size_t at = directoryAt;
    std::size_t dataEnd = 0;  // where the last local entry ended: entries follow each other
    for (std::uint32_t index = 0; index < count; ++index) {
        if (at + 46 > end || u32(bytes, at) != 0x02014b50) return error = "bad central header", false;
        Entry entry;
        entry.versionNeeded = static_cast<std::uint16_t>(u16(bytes, at + 6));
        entry.flags = static_cast<std::uint16_t>(u16(bytes, at + 8));
        const std::uint32_t method = u16(bytes, at + 10);
        entry.time = static_cast<std::uint16_t>(u16(bytes, at + 12));
        entry.date = static_cast<std::uint16_t>(u16(bytes, at + 14));
        const std::uint32_t crc = u32(bytes, at + 16);
        const std::uint32_t compressed = u32(bytes, at + 20);
        const std::uint32_t size = u32(bytes, at + 24);
        const std::uint32_t nameLength = u16(bytes, at + 28);
        const std::uint32_t extra = u16(bytes, at + 30);
        const std::uint32_t comment = u16(bytes, at + 32);
        const std::uint32_t local = u32(bytes, at + 42);
        if (method != 0 || compressed != size) return error = "an entry that is not stored", false;
        if (at + 46 + nameLength + extra + comment > end) return error = "a central header past the directory", false;
        entry.name = bytes.substr(at + 46, nameLength);
        const std::size_t central = at;
        at += 46 + nameLength + extra + comment;

        if (local != dataEnd) return error = "a gap or an overlap before " + entry.name, false;
        if (std::uint64_t(local) + 30 > directoryAt || u32(bytes, local) != 0x04034b50) {
            return error = "bad local header of " + entry.name, false;
        }
        // The local header repeats the central one's fields from "version needed" on.
        if (bytes.compare(local + 4, 26, bytes, central + 6, 26) != 0) {
            return error = "local and central headers differ for " + entry.name, false;
        }
        if (bytes.compare(local + 30, nameLength, entry.name) != 0) return error = "local name differs", false;
        const std::uint64_t content = std::uint64_t(local) + 30 + nameLength + u16(bytes, local + 28);
        if (content + size > directoryAt) return error = "content past the directory: " + entry.name, false;
        entry.content = bytes.substr(static_cast<std::size_t>(content), size);
        if (bitwiseCrc32(entry.content) != crc) return error = "CRC of " + entry.name, false;
        dataEnd = static_cast<std::size_t>(content + size);
        entries.push_back(entry);
    }
    if (at != end) return error = "bytes after the last central header", false;
    if (dataEnd != directoryAt) return error = "bytes between the entries and the directory", false;
    return true;
}
