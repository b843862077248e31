/*
 * Turns a JSON text into a JsonValue tree. The library's parser reports each token to a
 * TreeBuilder, which appends the value to the innermost open array or object, or makes it the root
 * when none is open. Strings and member names become code points on the way in. A parse error ends
 * the run and leaves its message for the caller.
 */
#include "JsonReader.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace {

// The library has checked the UTF-8 of every string it hands over.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask strips the length bits of the lead byte, and each further byte adds six bits.
        // For E2 82 AC, length is 3: 0xE2 & 0x0F is 2, then 0x82, then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out += c;
        i += length;
    }
    return out;
}

// Builds the tree from the library's parse events; keeps repeated names, which its own
// document type would fold into one.
class TreeBuilder : public nlohmann::json::json_sax_t {
public:
    explicit TreeBuilder(JsonValue& root) : root_(root) {}
    const std::string& error() const { return error_; }

    bool null() override { return add(JsonValue{}); }
    bool boolean(bool value) override {
        JsonValue v;
        v.kind = JsonValue::Kind::Boolean;
        v.boolean = value;
        return add(std::move(v));
    }
    bool number_integer(number_integer_t value) override { return number(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(std::to_string(value)); }
    // Keeps the spelling of the source, so 1.50 stays "1.50"; integers are printed anew from their
    // value.
    bool number_float(number_float_t, const string_t& text) override { return number(text); }
    bool string(string_t& value) override {
        JsonValue v;
        v.kind = JsonValue::Kind::String;
        v.string = decodeUtf8(value);
        return add(std::move(v));
    }
    bool binary(binary_t&) override { return false; }  // not in JSON text
    bool start_object(std::size_t) override { return open(JsonValue::Kind::Object); }
    bool key(string_t& name) override {
        // The name arrives before its value, so names[i] belongs to items[i].
        open_.back()->names.push_back(decodeUtf8(name));
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
        error_ = e.what();
        return false;
    }

private:
    bool number(const std::string& text) {
        JsonValue v;
        v.kind = JsonValue::Kind::Number;
        v.number = text;
        return add(std::move(v));
    }
    bool add(JsonValue value) {
        if (open_.empty()) {
            root_ = std::move(value);
        } else {
            open_.back()->items.push_back(std::move(value));
        }
        return true;
    }
    // The value must be in the tree before its address is taken. The pointers in open_ stay valid
    // because a parent's items grow only while it is innermost, when no pointer to one of its
    // children is left.
    bool open(JsonValue::Kind kind) {
        JsonValue v;
        v.kind = kind;
        add(std::move(v));
        open_.push_back(open_.empty() ? &root_ : &open_.back()->items.back());
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    JsonValue& root_;
    std::vector<JsonValue*> open_;  // the arrays and objects not yet closed, innermost last
    std::string error_;
};

}  // namespace

bool JsonReader::parse(const std::string& text, JsonValue& value, std::string& error) {
    value = JsonValue{};
    TreeBuilder builder(value);
    // The last argument makes text after the value an error.
    const bool whole = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
    if (!whole) error = builder.error().empty() ? "not one JSON value" : builder.error();
    return whole;
}
