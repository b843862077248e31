#pragma once

#include <string>

class RecordTable;

// Records as comma-separated values after RFC 4180: a header row of the table's columns (the
// tag names, in the table's order), then one row per record, every line ended by CR LF. A field
// holding a comma, a double quote, CR or LF is enclosed in double quotes, a double quote in it
// doubled. The bytes of a value become characters as in the JSON output (byte b is U+00bb), here
// written in UTF-8, so that a spreadsheet reads the same text that --json gives.
class CsvWriter {
public:
    static std::string write(const RecordTable& table);
    // One field, quoted where needed.
    static std::string field(const std::string& bytes);
};
