#pragma once

#include <string>
#include <vector>

// What the program writes to standard output when that is a console. Bytes from the network
// could otherwise act as commands of the terminal (terminal escape injection): ESC sequences
// move the cursor, rewrite earlier lines or set the window title, a lone CR or a backspace
// overwrites what was shown. The table already shows such bytes escaped; these functions do
// the same for the outputs that would pass them on (--raw, --csv, and everything else as a
// safety net). Control characters are C0 (bytes 0x00 to 0x1f), DEL (0x7f) and C1 (U+0080 to
// U+009F, which a UTF-8 console reads from the bytes C2 80 to C2 9F; a console in UTF-8 shows
// a lone byte 0x80 to 0x9f as a replacement character, which does nothing). Each byte of one
// is shown as \xNN, as the table shows it.
//
// Hidden characters show nothing themselves but change what a reader sees around them: a
// right-to-left override makes "exe.txt" read "txt.exe", a zero-width space makes two equal
// looking names differ, a tag character carries text that no console shows. On a console each
// one is shown as \u followed by four lower-case hexadecimal digits (\u202e), or \U and eight
// above U+FFFF (\U000e0041), wherever its UTF-8 sequence stands, also inside bytes that are
// not UTF-8 as a whole (a console decodes each well-formed sequence on its own). Redirected
// output keeps them: there they are data, and escaping would change the bytes of a value.
namespace consoleText {

// Where a text goes: a console shows it to a person; a file or a pipe keeps it for a program.
enum class Destination { Redirected, Console };

// The bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), the
// zero-width characters (U+200B to U+200D, U+2060, U+FEFF), the line and paragraph separators
// U+2028 and U+2029, and the tag characters U+E0000 to U+E007F.
bool hidden(char32_t codePoint);

// The records of --raw for a console: each record with its control characters, line breaks
// included, the backslash and the hidden characters escaped (as the table shows a value on a
// console), one record a line. The redirected --raw writes the records byte for byte instead.
std::string rawRecords(const std::vector<std::string>& records);
// A text made of lines for a console: control characters and hidden ones escaped except the
// line ends LF and CR LF; a backslash stays as it is (the table's escapes are already in the
// text).
std::string lines(const std::string& text);
// A text for one line wherever it goes (a message that quotes what it was given): every control
// character, line breaks too, and every hidden character escaped; a backslash stays.
std::string line(const std::string& text);
// The text with only its hidden characters escaped: for the console's writer, which passes the
// program's own control characters (its line ends, the live line's carriage return).
std::string visible(const std::string& text);

}  // namespace consoleText
