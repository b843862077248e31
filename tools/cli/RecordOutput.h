#pragma once

#include <string>
#include <vector>

#include "Invocation.h"

// The records of an Enumerate in the chosen output format: the table (RecordTable), the JSON
// array (JsonWriter), comma-separated values (CsvWriter), or the record texts as the plug-in wrote them, each followed by a line
// break (--raw; a line break inside a value is written as it is).
class RecordOutput {
public:
    static std::string render(OutputFormat format, const std::vector<std::string>& records);
};
