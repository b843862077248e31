#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "Output.h"

namespace {

std::string hexName(unsigned byte) {
    static const char kHex[] = "0123456789abcdef";
    return std::string("b") + kHex[byte >> 4] + kHex[byte & 0xF];
}

std::string decoded(const std::u32string& text) {
    std::string bytes;
    EXPECT_TRUE(JsonReader::toLatin1(text, bytes)) << "a code point above U+00FF";
    return bytes;
}

// The output read back by a strict reader: each record becomes an object whose names and values,
// mapped back to bytes, are the record's fields.
void expectReadsBackAs(const std::string& json, const std::vector<RecordFields>& records) {
    JsonValue document;
    std::string error;
    ASSERT_TRUE(JsonReader::parse(json, document, error)) << error << "\n" << json;
    ASSERT_EQ(document.kind, JsonValue::Kind::Array);
    ASSERT_EQ(document.items.size(), records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        SCOPED_TRACE("record " + std::to_string(index));
        const JsonValue& object = document.items[index];
        ASSERT_EQ(object.kind, JsonValue::Kind::Object);
        const auto& fields = records[index].fields();
        ASSERT_EQ(object.names.size(), fields.size());
        for (std::size_t field = 0; field < fields.size(); ++field) {
            EXPECT_EQ(decoded(object.names[field]), fields[field].name);
            ASSERT_EQ(object.items[field].kind, JsonValue::Kind::String);
            EXPECT_EQ(decoded(object.items[field].string), fields[field].value);
        }
    }
}

TEST(CliJsonWriter, QuotesEveryByteValue) {
    struct QuoteCase {
        std::string bytes;
        const char* literal;
    };
    const QuoteCase cases[] = {
        {"", "\"\""},
        {"Front desk", "\"Front desk\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\b", "\"a\\\\b\""},
        {"/<>&'", "\"/<>&'\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        {"\x7f", "\"\\u007f\""},
        {"\x80\xe9\xff", "\"\\u0080\\u00e9\\u00ff\""},  // each byte one Latin-1 character
        {"caf\xc3\xa9", "\"caf\\u00c3\\u00a9\""},      // bytes are not taken for UTF-8
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(json::quote(c.bytes), c.literal);
    }
}

TEST(CliJsonWriter, StaysValidForAllByteValues) {
    // One field per byte value, the byte between two letters; a field holding every byte; and
    // a name holding every byte, since tag names come from the network too.
    RecordFields record;
    std::string every;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        record.add(hexName(byte), std::string("a") + c + "z");
        every += c;
    }
    record.add("every", every);
    record.add(every, "name");
    const std::vector<RecordFields> records = {record, RecordFields::parse("<A>1</A>")};

    const std::string json = json::write(records);
    for (char c : json) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << "byte " << unsigned(byte) << " written raw";
    }
    expectReadsBackAs(json, records);
}

TEST(CliJsonWriter, WritesOneObjectPerRecordInRecordOrder) {
    const std::vector<std::string> texts = {
        "<ADAPTERPORT>1</ADAPTERPORT><NAME>Front desk</NAME><MACUAA>000400a112c3</MACUAA>",
        "<ADAPTERPORT>2</ADAPTERPORT><NAME>first</NAME><Z></Z><NAME>second</NAME>",
        "",
    };
    std::vector<RecordFields> records;
    for (const std::string& text : texts) records.push_back(RecordFields::parse(text));
    const std::string json = json::write(records);
    expectReadsBackAs(json, records);

    JsonValue document;
    std::string error;
    ASSERT_TRUE(JsonReader::parse(json, document, error)) << error;
    ASSERT_EQ(document.items.size(), 3u);
    // The repeated NAME appears once, with its first value, before Z.
    const JsonValue& second = document.items[1];
    EXPECT_EQ(second.names, (std::vector<std::u32string>{U"ADAPTERPORT", U"NAME", U"Z"}));
    ASSERT_EQ(second.items.size(), 3u);
    EXPECT_EQ(second.items[1].string, U"first");
    EXPECT_TRUE(document.items[2].names.empty());
    // Each object on a line of its own.
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 5);
}

TEST(CliJsonWriter, WritesAnEmptyArrayForNoRecords) {
    EXPECT_EQ(json::write({}), "[]\n");
}

// The reader must refuse what is not JSON, or the checks above could not fail.
TEST(CliJsonReader, RefusesWhatIsNotJson) {
    struct ReadCase {
        std::string text;
        bool valid;
    };
    const ReadCase cases[] = {
        {"[]", true},
        {" [ {\"a\": \"b\"}, {} ]\r\n", true},
        {"{\"a\": [1, -2.5e3, true, false, null]}", true},
        {"\"\\u00e9\\ud83d\\ude00\\/\"", true},
        {"\"caf\xc3\xa9\"", true},
        {"", false},
        {"[", false},
        {"[1,]", false},
        {"[] []", false},
        {"{a: 1}", false},
        {"{\"a\" 1}", false},
        {"'a'", false},
        {"\"a", false},
        {"\"a\tb\"", false},        // a raw control character
        {"\"a\x7f\"", true},        // DEL is allowed raw
        {"\"\xe9\"", false},        // a raw Latin-1 byte is not UTF-8
        {"\"\xc3\"", false},
        {"\"\xed\xa0\x80\"", false},  // an encoded surrogate
        {"\"\\x41\"", false},
        {"\"\\u00g0\"", false},
        {"\"\\ud83d\"", false},
        {"\"\\ude00\"", false},
        {"01", false},
        {"1.", false},
        {"tru", false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue value;
        std::string error;
        EXPECT_EQ(JsonReader::parse(c.text, value, error), c.valid) << error;
    }
}

}  // namespace
