/*
 * Turns record texts into one output string. Raw returns before any parsing, so its bytes stay as
 * they came; the other formats share one parsing step, and a format not tested for falls through
 * to the table.
 */
#include "RecordOutput.h"

#include "CsvWriter.h"
#include "JsonWriter.h"
#include "RecordFields.h"
#include "RecordTable.h"

std::string RecordOutput::render(OutputFormat format, const std::vector<std::string>& records) {
    if (format == OutputFormat::Raw) {
        std::string text;
        for (const std::string& record : records) text += record + "\n";
        return text;
    }
    std::vector<RecordFields> parsed;
    for (const std::string& record : records) parsed.push_back(RecordFields::parse(record));
    if (format == OutputFormat::Json) return JsonWriter::write(parsed);
    if (format == OutputFormat::Csv) return CsvWriter::write(RecordTable(parsed));
    return RecordTable(parsed).render();
}
