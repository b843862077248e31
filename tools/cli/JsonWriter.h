#pragma once

#include <string>
#include <vector>

#include "RecordFields.h"

// Records as a JSON array with one object per record, tag to value in record order (a tag
// that occurs twice appears once, with its first value; see RecordFields). Record bytes are
// 8-bit text of no known encoding, so each byte is one character: bytes from 0x80 up become
// the code points U+0080 to U+00FF (as Latin-1 reads them), control bytes and DEL are escaped,
// and the result is plain ASCII and valid JSON for every byte sequence. An empty list gives
// "[]"; otherwise each object stands on a line of its own.
class JsonWriter {
public:
    static std::string write(const std::vector<RecordFields>& records);
    // One record's object, on one line, as the array holds it.
    static std::string object(const RecordFields& record);
    // One JSON string literal, quotes included.
    static std::string quote(const std::string& bytes);
};
