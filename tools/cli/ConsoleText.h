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
namespace consoleText {

// The records of --raw for a console: each record with its control characters, line breaks
// included, and the backslash escaped (as the table shows a value), one record a line. The
// redirected --raw writes the records byte for byte instead.
std::string rawRecords(const std::vector<std::string>& records);
// A text made of lines for a console: control characters escaped except the line ends LF and
// CR LF; a backslash stays as it is (the table's escapes are already in the text).
std::string lines(const std::string& text);

}  // namespace consoleText
