#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "text/TaggedText.h"

namespace {

TEST(TaggedText, TagPairAndElementAreBuiltFromTheName) {
    const struct {
        const char* name;
        const char* opening;
        const char* closing;
    } cases[] = {
        {"A", "<A>", "</A>"},
        {"IPADDRESS", "<IPADDRESS>", "</IPADDRESS>"},
        {"", "<>", "</>"},        // nothing is checked
        {"a b", "<a b>", "</a b>"},  // nor escaped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TagPair pair = makeTagPair(c.name);
        EXPECT_EQ(pair.opening, c.opening);
        EXPECT_EQ(pair.closing, c.closing);
    }
    EXPECT_EQ(makeElement("A", "1"), "<A>1</A>");
    EXPECT_EQ(makeElement("A", ""), "<A></A>");
    EXPECT_EQ(makeElement("A", " <&amp;> "), "<A> <&amp;> </A>");  // values are written as they are
}

struct GetCase {
    const char* text;
    const char* name;
    bool found;
    const char* value;  // expected value when found; the output keeps "untouched" otherwise
};

TEST(TaggedText, GetTagValueFindsTheFirstOpeningAndTheFirstClosingTag) {
    const GetCase cases[] = {
        {"<A>1</A><B>2</B>", "B", true, "2"},
        {"<A>1</A><B>2</B>", "A", true, "1"},
        {"<A>1</A><B>2</B>", "C", false, ""},
        {"<A></A>", "A", true, ""},                 // an empty element is found, with an empty value
        {"<AB>1</AB>", "A", false, ""},             // a prefix of another tag is not that tag
        {"<a>1</a>", "A", false, ""},               // names are case-sensitive
        {"<A>1</a>", "A", false, ""},               // so is the closing tag
        {"<A><A>x</A></A>", "A", true, "<A>x"},     // first opening tag, first closing tag: no nesting
        {"<A>1</A><A>2</A>", "A", true, "1"},       // the first occurrence wins
        {"<A> 1 </A>", "A", true, " 1 "},           // blanks belong to the value
        {"<A>&lt;1&gt;</A>", "A", true, "&lt;1&gt;"},  // nothing is unescaped
        {"<A>1", "A", false, ""},                   // no closing tag
        {"1</A>", "A", false, ""},                  // no opening tag
        {"", "A", false, ""},
        {"junk<A>1</A>junk", "A", true, "1"},       // text around the element is ignored
        {"<B><A>1</A></B>", "A", true, "1"},        // an element inside another value is found too
        {"</A>junk<A>1", "A", true, ""},            // a closing tag in front of the opening one: nothing between
        {"<></>", "", true, ""},                    // the empty name is not refused
    };
    for (const GetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.name);
        std::string value = "untouched";
        EXPECT_EQ(getTagValue(c.text, c.name, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : "untouched");
    }
}

TEST(TaggedText, ValuesMayHoldAnyByte) {
    const std::string value("a\0b\xff<>", 6);
    std::string text;
    setTagValue(text, "A", value);
    EXPECT_EQ(text, std::string("<A>") + value + "</A>");
    std::string read;
    ASSERT_TRUE(getTagValue(text, "A", read));
    EXPECT_EQ(read, value);
}

struct EditCase {
    const char* text;
    const char* name;
    const char* result;
};

TEST(TaggedText, RemoveElementErasesTheFirstElementOnly) {
    const EditCase cases[] = {
        {"<A>1</A><B>2</B>", "A", "<B>2</B>"},
        {"<A>1</A><B>2</B>", "B", "<A>1</A>"},
        {"<A>1</A><B>2</B>", "C", "<A>1</A><B>2</B>"},
        {"<A>1</A><A>2</A>", "A", "<A>2</A>"},     // only the first
        {"x<A>1</A>y", "A", "xy"},                 // from the opening tag's first character through the closing tag's last
        {"<A><A>x</A></A>", "A", "</A>"},          // first opening through first closing tag
        {"<A>1", "A", "<A>1"},                     // no closing tag: unchanged
        {"1</A>", "A", "1</A>"},                   // no opening tag: unchanged
        {"<a>1</a>", "A", "<a>1</a>"},
        {"<AB>1</AB>", "A", "<AB>1</AB>"},
        {"</A>x<A>1", "A", "</A>x<A>1"},           // closing tag in front of the opening one: unchanged
        {"", "A", ""},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.name);
        std::string text = c.text;
        removeElement(text, c.name);
        EXPECT_EQ(text, c.result);
    }
}

struct SetCase {
    const char* text;
    const char* name;
    const char* value;
    const char* result;
};

TEST(TaggedText, SetTagValueMovesTheElementToTheEnd) {
    const SetCase cases[] = {
        {"", "A", "1", "<A>1</A>"},
        {"<A>1</A>", "A", "2", "<A>2</A>"},
        {"<A>1</A><B>2</B>", "A", "1", "<B>2</B><A>1</A>"},  // moves even when the value is unchanged
        {"<A>1</A><B>2</B>", "C", "3", "<A>1</A><B>2</B><C>3</C>"},
        {"<A>1</A><A>2</A>", "A", "3", "<A>2</A><A>3</A>"},  // only the first is replaced
        {"<A>1</A>", "A", "", "<A></A>"},                     // an empty value: tags side by side
        {"<A>1</A>", "", "2", "<A>1</A>"},                    // an empty name changes nothing
        {"", "", "2", ""},
        {"<a>1</a>", "A", "2", "<a>1</a><A>2</A>"},           // case-sensitive
        {"junk", "A", "1", "junk<A>1</A>"},                   // appended as it is, no separator
        {"<A>1", "A", "2", "<A>1<A>2</A>"},                   // an unclosed tag is not an element
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.name << " = " << c.value);
        std::string text = c.text;
        setTagValue(text, c.name, c.value);
        EXPECT_EQ(text, c.result);
    }
}

struct ListCase {
    const char* text;
    std::vector<std::string> names;
};

TEST(TaggedText, ListTagsNamesTheTopLevelElementsInDocumentOrder) {
    const ListCase cases[] = {
        {"", {}},
        {"<A>1</A><B>2</B>", {"A", "B"}},
        {"<B>2</B><A>1</A>", {"B", "A"}},                      // document order, not sorted
        {"<A>1</A>junk<B><C>3</C></B><D>4", {"A", "B"}},      // C is inside B's value; D is not closed
        {" <A>1</A>", {"A"}},                                  // a leading blank is skipped
        {"<A>1</A><A>2</A>", {"A", "A"}},                      // a name twice is listed twice
        {"<A>1<D>4</A><B>2</B>", {"A", "B"}},                  // tags inside a value are jumped over
        {"<A>1</A><D>4<B>2</B>", {"A"}},                       // the first unclosed element ends the walk
        {"<A></A>", {"A"}},
        {"<></>", {""}},                                       // an empty name is listed
        {"no tags at all", {}},
        {"<A>1</a>", {}},                                      // case-sensitive closing tag
        {"x>y<A>1</A>", {}},                                   // a ">" before the first "<" stops the walk
        {"<A>1</A>trailing", {"A"}},
        {"<A>1</A><", {"A"}},
        {"</A><A>1</A>", {}},                                  // "</A>" is read as an opening tag of "/A"
        {"<A><B>1</B>", {}},                                   // A is not closed: nothing after it either
        {"<A B>1</A B>", {"A B"}},                             // no attributes: everything between "<" and ">"
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::list<std::string> names{"stale"};
        listTags(c.text, names);
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), c.names);
    }
}

TEST(TaggedText, SetThenGetRoundTrips) {
    std::string text;
    setTagValue(text, "IPADDRESS", "10.0.0.1");
    setTagValue(text, "IPNETMASK", "255.0.0.0");
    setTagValue(text, "IPADDRESS", "10.0.0.2");
    EXPECT_EQ(text, "<IPNETMASK>255.0.0.0</IPNETMASK><IPADDRESS>10.0.0.2</IPADDRESS>");
    std::string value;
    EXPECT_TRUE(getTagValue(text, "IPADDRESS", value));
    EXPECT_EQ(value, "10.0.0.2");
    std::list<std::string> names;
    listTags(text, names);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"IPNETMASK", "IPADDRESS"}));
}

}  // namespace
