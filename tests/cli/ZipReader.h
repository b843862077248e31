#pragma once
// A reader of ZIP archives for the tests of the workbook: it trusts nothing the writer wrote.
// The end record, the central directory and each entry's local header are read and checked
// against each other, and every entry's CRC-32 is computed bit by bit, not through the writer's
// table. Stored entries only (method 0), as the workbook writes them.

#include <cstdint>
#include <string>
#include <vector>

class ZipReader {
public:
    struct Entry {
        std::string name;
        std::string content;
        std::uint16_t versionNeeded;
        std::uint16_t flags;
        std::uint16_t time;
        std::uint16_t date;
    };

    // False, with what is wrong in `error`, for anything but a well-formed archive; `entries`
    // then holds those read before.
    static bool read(const std::string& bytes, std::vector<Entry>& entries, std::string& error);
    // The content of the entry `name`, or null.
    static const Entry* find(const std::vector<Entry>& entries, const std::string& name);
    static std::uint32_t bitwiseCrc32(const std::string& data);
};
