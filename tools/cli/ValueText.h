#pragma once

#include <cstddef>
#include <string>

// The text that the bytes of a record value stand for. Adapters send names and locations
// outside ASCII in UTF-8, so a value whose bytes are valid UTF-8 (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF) is that text. Any other value is 8-bit text of no
// known encoding, and each of its bytes is one character: byte b is U+00bb, as Latin-1 reads
// it. Every byte sequence is text one way or the other, and the choice is made for the whole
// value, so that one stray byte never turns half a name into other letters.
namespace valueText {

bool isUtf8(const std::string& bytes);

// The code point of the well-formed UTF-8 sequence that starts at `at` (< bytes.size()) and
// the sequence's length; 0, and `codePoint` unspecified, when the bytes there are none.
std::size_t decode(const std::string& bytes, std::size_t at, char32_t& codePoint);

// The code points of a value as described above.
std::u32string codePoints(const std::string& bytes);

// Appends the UTF-8 form of a code point (one up to U+10FFFF).
void appendUtf8(std::string& text, char32_t codePoint);

// The number of code points of valid UTF-8 text: the bytes that do not continue a sequence.
std::size_t length(const std::string& utf8);

}  // namespace valueText
