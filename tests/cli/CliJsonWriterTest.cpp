#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JsonReader.h"
#include "Output.h"
#include "ValueText.h"

namespace {

std::string hexName(unsigned byte) {
    static const char kHex[] = "0123456789abcdef";
    return std::string("b") + kHex[byte >> 4] + kHex[byte & 0xF];
}

// The output read back by a strict reader: each record becomes an object whose names and values
// are the text of the record's fields (valueText).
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
            EXPECT_TRUE(object.names[field] == valueText::codePoints(fields[field].name)) << fields[field].name;
            ASSERT_EQ(object.items[field].kind, JsonValue::Kind::String);
            EXPECT_TRUE(object.items[field].string == valueText::codePoints(fields[field].value))
                << fields[field].value;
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
        {"\x80\xe9\xff", "\"\\u0080\\u00e9\\u00ff\""},  // not UTF-8: each byte one Latin-1 character
        {"caf\xe9 \xc3", "\"caf\\u00e9 \\u00c3\""},
        {"B\xc3\xbcro \xfc", "\"B\\u00c3\\u00bcro \\u00fc\""},  // one stray byte: the whole value
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},       // an encoded surrogate is no UTF-8
        {"\xe0\x80\xaf", "\"\\u00e0\\u0080\\u00af\""},       // nor an overlong form
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // nor one above U+10FFFF
        // UTF-8 text: its code points, surrogate pairs above U+FFFF (RFC 8259, section 7).
        {"caf\xc3\xa9", "\"caf\\u00e9\""},
        {"B\xc3\xbcro 3, S\xc3\xbc" "d", "\"B\\u00fcro 3, S\\u00fcd\""},
        {"\xc2\x85\xc2\xa0", "\"\\u0085\\u00a0\""},
        {"\xe2\x82\xac", "\"\\u20ac\""},
        {"\xef\xbf\xbf", "\"\\uffff\""},
        {"\xf0\x9f\x96\xa8", "\"\\ud83d\\udda8\""},
        {"\xf0\x90\x80\x80", "\"\\ud800\\udc00\""},
        {"\xf4\x8f\xbf\xbf", "\"\\udbff\\udfff\""},
        {"a\"\xe2\x82\xac\n", "\"a\\\"\\u20ac\\n\""},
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
    record.add("B\xc3\xbcro \xf0\x9f\x96\xa8", "S\xc3\xbc" "d \xe2\x82\xac \xf4\x8f\xbf\xbf");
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
