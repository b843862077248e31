#pragma once
// The JSON that the program writes, read back by a library that the program does not use
// (nlohmann-json, strict RFC 8259: the whole text one value, UTF-8 checked, escapes and
// surrogate pairs checked) into a tree that keeps what the checks look at: the members of an
// object in their order, repeated names kept, numbers as text, strings as code points.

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
    // True when the whole text is one JSON value (with optional white space around it);
    // false with the library's message in `error` otherwise, `value` then unspecified.
    static bool parse(const std::string& text, JsonValue& value, std::string& error);
};
