#pragma once
// A strict JSON reader (RFC 8259) for checking what the program writes: it accepts exactly the
// grammar, UTF-8 outside escapes, and reports the first fault. Strings come back as code points.

#include <string>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string number;            // the number's text
    std::u32string string;
    std::vector<JsonValue> items;  // of an array; of an object, the member values
    std::vector<std::u32string> names;  // of an object, in order, repeats kept
};

class JsonReader {
public:
    // True when the whole text is one JSON value (with optional white space around it).
    static bool parse(const std::string& text, JsonValue& value, std::string& error);
    // Code points U+0000 to U+00FF as bytes; false if any is above.
    static bool toLatin1(const std::u32string& text, std::string& bytes);
};
