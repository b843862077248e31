/*
 * Checks how a value's bytes become text: well-formed UTF-8 is decoded, and other bytes are read
 * as one character each, U+0000 to U+00FF. The first test feeds chosen boundary sequences to the
 * classifier and the decoder, then encodes the valid ones again. The second takes every code point
 * outside the surrogates through the encoder and back.
 */
#include <gtest/gtest.h>

#include <string>

#include "ValueText.h"

namespace {

TEST(CliValueText, TakesAValueForUtf8OnlyWhenItIsWellFormed) {
    struct TextCase {
        std::string bytes;
        bool utf8;
        std::u32string text;
    };
    // The choice is made for the value as a whole: in the last case the cut-off E2 82 at the end
    // turns the complete euro sign before it into three characters as well.
    const TextCase cases[] = {
        {"", true, U""},
        {"Room 12", true, U"Room 12"},
        {std::string("a\0b", 3), true, std::u32string(U"a\0b", 3)},
        {"B\xc3\xbcro", true, U"B\u00fcro"},
        {"\xc2\x80", true, U"\u0080"},                    // the smallest two-byte sequence
        {"\xdf\xbf", true, U"\u07ff"},
        {"\xe0\xa0\x80", true, U"\u0800"},
        {"\xed\x9f\xbf", true, U"\ud7ff"},                // just below the surrogates
        {"\xee\x80\x80", true, U"\ue000"},                // just above them
        {"\xef\xbf\xbf", true, U"\uffff"},
        {"\xf0\x90\x80\x80", true, U"\U00010000"},
        {"\xf4\x8f\xbf\xbf", true, U"\U0010ffff"},
        // Not UTF-8: each byte one character.
        {"caf\xe9", false, U"caf\u00e9"},
        {"\x80", false, U"\u0080"},                       // a continuation byte alone
        {"\xc3", false, U"\u00c3"},                       // a sequence cut short
        {"\xc3(", false, U"\u00c3("},
        {"\xc0\x80", false, U"\u00c0\u0080"},             // overlong forms
        {"\xc1\xbf", false, U"\u00c1\u00bf"},
        {"\xe0\x9f\xbf", false, U"\u00e0\u009f\u00bf"},
        {"\xf0\x8f\xbf\xbf", false, U"\u00f0\u008f\u00bf\u00bf"},
        {"\xed\xa0\x80", false, U"\u00ed\u00a0\u0080"},   // a surrogate
        {"\xed\xbf\xbf", false, U"\u00ed\u00bf\u00bf"},
        {"\xf4\x90\x80\x80", false, U"\u00f4\u0090\u0080\u0080"},  // above U+10FFFF
        {"\xf5\x80\x80\x80", false, U"\u00f5\u0080\u0080\u0080"},
        {"\xff", false, U"\u00ff"},
        {"ok \xe2\x82\xac, then \xe2\x82", false, U"ok \u00e2\u0082\u00ac, then \u00e2\u0082"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(valueText::isUtf8(c.bytes), c.utf8);
        EXPECT_TRUE(valueText::codePoints(c.bytes) == c.text);
        // Values read byte by byte can't make this round trip: E9 decodes to U+00E9, which UTF-8
        // writes as C3 A9.
        if (c.utf8) {
            // UTF-8 comes back as the same bytes, one character per code point.
            std::string again;
            for (char32_t codePoint : c.text) valueText::appendUtf8(again, codePoint);
            EXPECT_EQ(again, c.bytes);
            EXPECT_EQ(valueText::length(c.bytes), c.text.size());
        }
    }
}

TEST(CliValueText, WritesEveryCodePointAsUtf8ThatReadsBack) {
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        // Surrogates have no well-formed UTF-8, so the checks below can't hold for them.
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) continue;
        std::string bytes;
        valueText::appendUtf8(bytes, codePoint);
        // ASSERT ends the test at the first bad code point; EXPECT could report over a million.
        ASSERT_TRUE(valueText::isUtf8(bytes)) << std::hex << codePoint;
        ASSERT_EQ(valueText::codePoints(bytes), std::u32string(1, codePoint)) << std::hex << codePoint;
        ASSERT_EQ(valueText::length(bytes), 1u);
    }
}

}  // namespace
