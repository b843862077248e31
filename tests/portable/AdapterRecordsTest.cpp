#include <gtest/gtest.h>

#include <list>
#include <string>

#include "protocol/AdapterRecords.h"

namespace {

using Texts = std::list<std::string>;

struct RecordCase {
    const char* what;
    Texts lines;
    Texts records;
};

TEST(AdapterRecords, LinesToRecords) {
    const RecordCase cases[] = {
        {"no port line, no record", {"MACUAA 0020008548c3", "MODEL NCF-200", "KEY "}, {}},
        {"no line, no record", {}, {}},
        {"one record per port, in port order, each followed by the common elements",
         {"NAME 2 back", "MODEL NCF-200", "NAME 1 front", "STATUS 1 ok"},
         {"<NAME>front</NAME><ADAPTERPORT>1</ADAPTERPORT><STATUS>ok</STATUS><MODEL>NCF-200</MODEL>",
          "<ADAPTERPORT>2</ADAPTERPORT><NAME>back</NAME><MODEL>NCF-200</MODEL>"}},
        {"each port line moves ADAPTERPORT to the end before its own element",
         {"A 1 x", "B 1 y", "C z"}, {"<A>x</A><ADAPTERPORT>1</ADAPTERPORT><B>y</B><C>z</C>"}},
        {"two adjacent blanks name the empty port", {"NAME  v"}, {"<ADAPTERPORT></ADAPTERPORT><NAME>v</NAME>"}},
        {"a value beginning with one character and a blank reads as a port line",
         {"COMMENT X more words"}, {"<ADAPTERPORT>X</ADAPTERPORT><COMMENT>more words</COMMENT>"}},
        {"two characters between the blanks are part of a common value",
         {"NAME 12 v", "P 1 q"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><NAME>12 v</NAME>"}},
        {"the port value is everything after the second blank", {"NAME 1  two  words "},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME> two  words </NAME>"}},
        {"a key and a blank store an empty common value", {"P 1 q", "KEY "},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><KEY></KEY>"}},
        {"a line without a blank has no key and stores nothing", {"P 1 q", "JUNK", "MACUAA"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P>"}},
        {"a port line without a key still makes the port's record", {" 1 v"}, {"<ADAPTERPORT>1</ADAPTERPORT>"}},
        {"a common MACUAA turns from the wire form into the MACUAA form",
         {"P 1 q", "MACUAA 0020008548c3"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><MACUAA>000400a112c3</MACUAA>"}},
        {"a short MACUAA reads the missing digits as 0", {"P 1 q", "MACUAA 0020"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><MACUAA>000400000000</MACUAA>"}},
        {"quotes go before the MACUAA digits are read", {"P 1 q", "MACUAA \"0020008548c3\""},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><MACUAA>000400a112c3</MACUAA>"}},
        {"a port's MACUAA stays as it is", {"MACUAA 1 0020008548c3"},
         {"<ADAPTERPORT>1</ADAPTERPORT><MACUAA>0020008548c3</MACUAA>"}},
        {"quotes disappear from values, at the ends and inside",
         {"NAME 1 \"Front desk\"", "MODEL \"NCF\"-\"200\"", "EMPTY \"\""},
         {"<ADAPTERPORT>1</ADAPTERPORT><NAME>Front desk</NAME><MODEL>NCF-200</MODEL><EMPTY></EMPTY>"}},
        {"a repeated common key keeps the last value, moved to the end",
         {"MODEL X", "SERIAL 9", "MODEL Y", "P 1 q"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>q</P><SERIAL>9</SERIAL><MODEL>Y</MODEL>"}},
        {"a repeated port key keeps the last value", {"P 1 q", "P 1 r"}, {"<ADAPTERPORT>1</ADAPTERPORT><P>r</P>"}},
        {"ports sort byte-wise, high bytes last",
         {"P \xe9 e", "P b b", "P B B", "P 1 1"},
         {"<ADAPTERPORT>1</ADAPTERPORT><P>1</P>", "<ADAPTERPORT>B</ADAPTERPORT><P>B</P>",
          "<ADAPTERPORT>b</ADAPTERPORT><P>b</P>", "<ADAPTERPORT>\xe9</ADAPTERPORT><P>e</P>"}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        Texts lines = c.lines;
        Texts records;
        buildAdapterRecords(lines, records);
        EXPECT_EQ(records, c.records);
        EXPECT_TRUE(lines.empty());
    }
}

TEST(AdapterRecords, RecordsAlreadyInTheListStay) {
    Texts lines = {"P 1 q", "Q r"};
    Texts records = {"earlier"};
    buildAdapterRecords(lines, records);
    EXPECT_EQ(records, (Texts{"earlier", "<ADAPTERPORT>1</ADAPTERPORT><P>q</P><Q>r</Q>"}));
}

}  // namespace
