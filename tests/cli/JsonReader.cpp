/*
 * Parses one JSON text by recursive descent, with a single position that moves forward through the
 * bytes and one function per grammar rule. Failures travel back as false through the callers,
 * while the message of the first one is kept with its offset. Strings are decoded from UTF-8 and
 * escapes into code points, and numbers stay as their source text, so tests can compare exactly
 * what was written. Input that breaks the grammar, such as trailing commas, leading zeros or bad
 * UTF-8, is refused rather than repaired.
 */
#include "JsonReader.h"

namespace {

// Serves one parse: neither the position nor the error is ever reset. It refers to the text
// without copying it, so the text has to outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool document(JsonValue& value) {
        skipSpace();
        if (!readValue(value, 0)) return false;
        skipSpace();
        // The value must be the whole text apart from blanks, so "1 2" fails at offset 2.
        return position_ == text_.size() || fail("text after the value");
    }
    const std::string& error() const { return error_; }

private:
    // Keeps the first message, which is the closest to the cause, and returns false so that
    // callers can report and leave in one statement. For "[1,]" it gives "expected a value at
    // offset 3".
    bool fail(const std::string& what) {
        if (error_.empty()) error_ = what + " at offset " + std::to_string(position_);
        return false;
    }
    bool atEnd() const { return position_ >= text_.size(); }
    // Gives 0 at the end, so callers can compare without a bounds check. The cast keeps bytes from
    // 0x80 up positive, which the range tests on UTF-8 need.
    unsigned char peek() const { return atEnd() ? 0 : static_cast<unsigned char>(text_[position_]); }
    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++position_;
    }
    // Does not look at what follows the word; in "truex" the x is refused by the caller, which
    // expects a separator or the end.
    bool literal(const char* word) {
        for (const char* c = word; *c; ++c) {
            if (peek() != static_cast<unsigned char>(*c)) return fail(std::string("bad literal, expected ") + word);
            ++position_;
        }
        return true;
    }

    bool readValue(JsonValue& value, int depth) {
        // The outermost value has depth 0 and each container adds one, so a value inside 65 nested
        // arrays is refused. This bounds the recursion and with it the stack.
        if (depth > 64) return fail("nesting too deep");
        switch (peek()) {
            case '{': return readObject(value, depth);
            case '[': return readArray(value, depth);
            case '"': value.kind = JsonValue::Kind::String; return readString(value.string);
            case 't': value.kind = JsonValue::Kind::Boolean; value.boolean = true; return literal("true");
            case 'f': value.kind = JsonValue::Kind::Boolean; value.boolean = false; return literal("false");
            case 'n': value.kind = JsonValue::Kind::Null; return literal("null");
            // Whatever starts no other value ends up here, including the end of the text, and
            // readNumber then reports "expected a value".
            default: return readNumber(value);
        }
    }

    bool readObject(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++position_;
        skipSpace();
        // The empty object is handled before the loop, so after a comma a member name is required
        // and {"a":1,} fails.
        if (peek() == '}') {
            ++position_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') return fail("expected a member name");
            std::u32string name;
            if (!readString(name)) return false;
            skipSpace();
            if (peek() != ':') return fail("expected ':'");
            ++position_;
            skipSpace();
            JsonValue member;
            if (!readValue(member, depth + 1)) return false;
            // Names and items grow together, which keeps them paired by index. Repeated names are
            // all kept, in source order.
            value.names.push_back(name);
            value.items.push_back(member);
            skipSpace();
            if (peek() == ',') {
                ++position_;
                continue;
            }
            if (peek() == '}') {
                ++position_;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool readArray(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++position_;
        skipSpace();
        // As with objects, a closing bracket is accepted here but not after a comma.
        if (peek() == ']') {
            ++position_;
            return true;
        }
        for (;;) {
            skipSpace();
            JsonValue item;
            if (!readValue(item, depth + 1)) return false;
            value.items.push_back(item);
            skipSpace();
            if (peek() == ',') {
                ++position_;
                continue;
            }
            if (peek() == ']') {
                ++position_;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    bool readDigits() {
        const std::size_t start = position_;
        while (peek() >= '0' && peek() <= '9') ++position_;
        return position_ != start;
    }

    bool readNumber(JsonValue& value) {
        const std::size_t start = position_;
        if (peek() == '-') ++position_;
        // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
        // refuses the 1.
        if (peek() == '0') {
            ++position_;
        } else if (!readDigits()) {
            return fail("expected a value");
        }
        if (peek() == '.') {
            ++position_;
            if (!readDigits()) return fail("expected digits after '.'");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++position_;
            if (peek() == '+' || peek() == '-') ++position_;
            if (!readDigits()) return fail("expected exponent digits");
        }
        value.kind = JsonValue::Kind::Number;
        value.number = text_.substr(start, position_ - start);
        return true;
    }

    // Shifts in one hex digit at a time, so 00e9 goes 0, 0, 14, 233. Exactly four digits are
    // needed; the end of the text reads as 0 and fails like a wrong character.
    bool readHex4(char32_t& unit) {
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return fail("bad \\u escape");
            }
            unit = unit * 16 + digit;
            ++position_;
        }
        return true;
    }

    bool readEscape(std::u32string& out) {
        const unsigned char c = peek();
        // At the end of the text this steps one past it, which atEnd allows for by testing with
        // >=; the 0 that was read then fails as a bad escape.
        ++position_;
        switch (c) {
            case '"': out += U'"'; return true;
            case '\\': out += U'\\'; return true;
            case '/': out += U'/'; return true;
            case 'b': out += U'\b'; return true;
            case 'f': out += U'\f'; return true;
            case 'n': out += U'\n'; return true;
            case 'r': out += U'\r'; return true;
            case 't': out += U'\t'; return true;
            case 'u': break;
            default: return fail("bad escape");
        }
        char32_t unit = 0;
        if (!readHex4(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("lone low surrogate");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            char32_t low = 0;
            if (peek() != '\\') return fail("lone high surrogate");
            ++position_;
            if (peek() != 'u') return fail("lone high surrogate");
            ++position_;
            if (!readHex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("bad low surrogate");
            // Each half carries ten bits above 0x10000. For D83D and DE00 that is 0x10000 + 0xF400
            // + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        out += unit;
        return true;
    }

    // One UTF-8 sequence starting at a byte of 0x80 or more.
    bool readUtf8(std::u32string& out) {
        const unsigned char lead = peek();
        int extra = 0;
        char32_t code = 0;
        // C0 and C1 could only begin overlong forms and F5 upwards would exceed 0x10FFFF, so
        // neither is accepted as a lead byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return fail("invalid UTF-8 lead byte");
        }
        ++position_;
        for (int i = 0; i < extra; ++i) {
            const unsigned char c = peek();
            if ((c & 0xC0) != 0x80) return fail("invalid UTF-8 continuation");
            // Each continuation byte adds six bits: C2 9B gives 2 * 64 + 27 = 0x9B.
            code = (code << 6) | (c & 0x3F);
            ++position_;
        }
        const char32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        // The lead byte alone does not exclude these: E0 80 80 is an overlong 0, ED A0 80 a
        // surrogate, and F4 90 80 80 lies above 0x10FFFF.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return fail("invalid UTF-8");
        out += code;
        return true;
    }

    // Appends to `out` without clearing it, so callers pass an empty string.
    bool readString(std::u32string& out) {
        ++position_;  // the opening quote
        for (;;) {
            // Has to come before peek, whose 0 at the end would otherwise be reported as a control
            // character.
            if (atEnd()) return fail("unterminated string");
            const unsigned char c = peek();
            if (c == '"') {
                ++position_;
                return true;
            }
            if (c < 0x20) return fail("control character in a string");
            if (c == '\\') {
                ++position_;
                if (!readEscape(out)) return false;
            } else if (c >= 0x80) {
                if (!readUtf8(out)) return false;
            } else {
                out += static_cast<char32_t>(c);
                ++position_;
            }
        }
    }

    const std::string& text_;
    std::size_t position_ = 0;
    std::string error_;
};

}  // namespace

bool JsonReader::parse(const std::string& text, JsonValue& value, std::string& error) {
    Reader reader(text);
    // Drops what an earlier parse left, since the reader appends. After a failure `value` may hold
    // the part read so far, so check the result first.
    value = JsonValue();
    const bool ok = reader.document(value);
    error = reader.error();
    return ok;
}

// Maps code points up to 0xFF to one byte each, so U+00E9 becomes the byte E9. At the first larger
// one it returns false and `bytes` keeps what was converted before it.
bool JsonReader::toLatin1(const std::u32string& text, std::string& bytes) {
    bytes.clear();
    for (char32_t c : text) {
        if (c > 0xFF) return false;
        bytes += static_cast<char>(static_cast<unsigned char>(c));
    }
    return true;
}
