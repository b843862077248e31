#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A ZIP archive built in memory, with every entry stored (method 0, no compression), as the
// Office Open XML package of --xlsx needs it (the ZIP format of PKWARE's APPNOTE.TXT: a local
// header and the data of each entry, then the central directory and its end record). Stored
// entries need no compression library: the file is the sum of the entries' sizes and a few
// headers, and any ZIP reader reads it. Every entry carries the same time, 1980-01-01 00:00
// (the first the format can say), so that the same entries always give the same bytes.
//
// Without the ZIP64 extension an archive holds at most 65,535 entries and 4 GiB: add() and
// bytes() throw std::length_error beyond that, never writing an archive that a reader would
// take for another.
class ZipArchive {
public:
    // Appends an entry. `name` is the entry's path inside the archive, "/" between folders,
    // in ASCII (the names of a workbook's parts); it is written as it is.
    void add(const std::string& name, const std::string& content);
    // The archive: the entries in the order added, then the central directory.
    std::string bytes() const;

    // The CRC-32 that ZIP uses (ISO 3309, the reflected polynomial 0xEDB88320), of `data`.
    static std::uint32_t crc32(std::string_view data);

private:
    struct Entry {
        std::string name;
        std::uint32_t crc;
        std::uint32_t size;
        std::uint32_t offset;  // of its local header
    };

    std::string data_;  // the local headers and contents written so far
    std::vector<Entry> entries_;
};
