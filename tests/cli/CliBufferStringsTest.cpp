/*
 * Checks the helpers that cut a buffer of NUL-terminated strings apart and that fetch such a
 * buffer from an export. For the fetch, a callable takes the plug-in's place: Exporter answers by
 * the size protocol and records the sizes it was offered, so the tests can compare the path taken
 * as well as the result. The expected path is a first call with size 0, then calls with the size
 * last announced, up to a limit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"

namespace {

using Strings = std::vector<std::string>;

TEST(CliBufferStrings, SplitsStringsBackToBack) {
    struct SplitCase {
        std::string bytes;
        Strings strings;
    };
    // The lengths are explicit because a std::string built from a bare literal stops at the first
    // NUL; 18 is two texts of 8 characters, each with its NUL.
    const SplitCase cases[] = {
        {std::string(), {}},
        {std::string("a\0", 2), {"a"}},
        {std::string("<A>1</A>\0<B>2</B>\0", 18), {"<A>1</A>", "<B>2</B>"}},
        {std::string("\0", 1), {""}},
        {std::string("a\0\0b\0", 5), {"a", "", "b"}},
        {std::string("a\0b", 3), {"a", "b"}},  // a last string without its NUL is kept
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(bufferStrings::split(c.bytes.data(), c.bytes.size()), c.strings);
    }
}

// A plug-in side of the protocol whose answers can change between calls.
struct Exporter {
    std::vector<Strings> contents;  // what each successive call finds (the last one repeats)
    std::uint32_t failure = 0;      // returned by every call when not 0
    std::vector<std::uint32_t> sizes;
    bool nullBuffer = false;

    std::uint32_t operator()(char* buffer, std::uint32_t size, std::uint32_t* needed) {
        if (buffer == nullptr) nullBuffer = true;
        sizes.push_back(size);
        if (failure != 0) return failure;
        // This call is already counted in sizes, so the first one reads contents[0]. With two
        // entries a third call gives min(3, 2) - 1 = 1; contents must not be empty.
        const Strings& strings = contents[std::min(sizes.size(), contents.size()) - 1];
        std::uint32_t total = 0;
        for (const std::string& s : strings) total += static_cast<std::uint32_t>(s.size() + 1);
        *needed = total;
        if (size < total) return 122;
        for (const std::string& s : strings) {
            std::memcpy(buffer, s.c_str(), s.size() + 1);
            buffer += s.size() + 1;
        }
        return 0;
    }
};

TEST(CliBufferStrings, AsksForTheSizeFirstThenReads) {
    struct ReadCase {
        const char* name;
        std::vector<Strings> contents;
        std::uint32_t failure;
        std::uint32_t code;
        Strings strings;
        std::vector<std::uint32_t> sizes;
    };
    // In "keeps growing" the calls offer 0, 2, 3, 4 and 5 bytes and need 2, 3, 4, 5 and 6, so the
    // fifth is refused too and its 122 is the result.
    const ReadCase cases[] = {
        {"nothing found", {{}}, 0, 0, {}, {0}},
        {"two records", {{"<A>1</A>", "<B>22</B>"}}, 0, 0, {"<A>1</A>", "<B>22</B>"}, {0, 19}},
        {"grows once in between", {{"ab"}, {"ab", "cd"}}, 0, 0, {"ab", "cd"}, {0, 3, 6}},
        {"keeps growing", {{"a"}, {"ab"}, {"abc"}, {"abcd"}, {"abcde"}, {"abcdef"}}, 0, 122, {}, {0, 2, 3, 4, 5}},
        {"export fails", {{}}, 87, 87, {}, {0}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exporter exporter{c.contents, c.failure, {}, false};
        // Filled beforehand, so the rows that expect no strings also prove that read clears old
        // content.
        Strings strings = {"stale"};
        const std::uint32_t code = bufferStrings::read(
            [&](char* buffer, std::uint32_t size, std::uint32_t* needed) { return exporter(buffer, size, needed); },
            strings);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(strings, c.strings);
        EXPECT_EQ(exporter.sizes, c.sizes);
        EXPECT_FALSE(exporter.nullBuffer);  // the export refuses a null buffer with 87
    }
}

TEST(CliBufferStrings, Stops122WithoutANeededSize) {
    // A plug-in that answers 122 but announces no size would make the next buffer empty again.
    int calls = 0;
    Strings strings;
    const std::uint32_t code = bufferStrings::read(
        [&](char*, std::uint32_t, std::uint32_t* needed) {
            ++calls;
            *needed = 0;
            return std::uint32_t{122};
        },
        strings);
    EXPECT_EQ(code, 122u);
    // A second call would mean a retry with the 0 bytes just announced.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(strings.empty());
}

}  // namespace
