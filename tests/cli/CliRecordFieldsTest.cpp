#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Output.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields fieldsOf(const RecordFields& record) {
    Fields fields;
    for (const auto& field : record.fields()) fields.emplace_back(field.name, field.value);
    return fields;
}

struct RecordCase {
    std::string text;
    Fields fields;
};

TEST(CliRecordFields, ReadsElementsInOrder) {
    const RecordCase cases[] = {
        {"", {}},
        {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front desk</NAME><MACUAA>000400a112c3</MACUAA>",
         {{"ADAPTERPORT", "1"}, {"NAME", "Front desk"}, {"MACUAA", "000400a112c3"}}},
        // Elements keep the record's order, not an alphabetical one.
        {"<Z>1</Z><A>2</A>", {{"Z", "1"}, {"A", "2"}}},
        {"<A></A><B> x </B>", {{"A", ""}, {"B", " x "}}},
        // A repeated name keeps its first value and position.
        {"<NAME>first</NAME><X>1</X><NAME>second</NAME>", {{"NAME", "first"}, {"X", "1"}}},
        // Names are case-sensitive: a and A are two tags.
        {"<a>1</a><A>2</A>", {{"a", "1"}, {"A", "2"}}},
        // A value runs to the first closing tag of its own name; other tags inside it belong to it.
        {"<NAME><IP>1</IP></NAME><IP>2</IP>", {{"NAME", "<IP>1</IP>"}, {"IP", "2"}}},
        {"<V>a<b>c</V><W>1</W>", {{"V", "a<b>c"}, {"W", "1"}}},
        // A prefix of another name is not that name.
        {"<AB>1</AB><A>2</A>", {{"AB", "1"}, {"A", "2"}}},
        // Text between elements is skipped; an element without its closing tag ends the reading.
        {"junk<A>1</A>more<B>2</B>", {{"A", "1"}, {"B", "2"}}},
        {"<A>1</A><B>2<C>3</C>", {{"A", "1"}}},
        {"<A>1</A><B", {{"A", "1"}}},
        // Raw bytes stay as they are.
        {std::string("<N>\x01\x7f\x80\xff\"\\</N>"), {{"N", std::string("\x01\x7f\x80\xff\"\\")}}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fieldsOf(RecordFields::parse(c.text)), c.fields);
    }
}

TEST(CliRecordFields, FindsTheFirstValue) {
    const RecordFields record = RecordFields::parse("<A>1</A><B></B><A>2</A>");
    ASSERT_NE(record.find("A"), nullptr);
    EXPECT_EQ(*record.find("A"), "1");
    ASSERT_NE(record.find("B"), nullptr);
    EXPECT_EQ(*record.find("B"), "");
    EXPECT_EQ(record.find("C"), nullptr);
    EXPECT_EQ(record.find("a"), nullptr);
}

}  // namespace
