/*
 * Builds the line for a failed call from its name, code and system message. compose() flattens the
 * message with oneLine() first, so a text of nothing but blanks and line breaks adds no colon.
 */
#include "ErrorText.h"

std::string ErrorText::compose(const std::string& what, std::uint32_t code, const std::string& systemText) {
    std::string line = "cvnt: " + what + " failed with error " + std::to_string(code);
    const std::string text = oneLine(systemText);
    if (!text.empty()) line += ": " + text;
    return line;
}

std::string ErrorText::oneLine(const std::string& text) {
    std::string line;
    bool inBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            inBreak = true;
            continue;
        }
        // The blank is written only once another character follows, so several breaks in a row
        // give one blank and a trailing break gives none.
        if (inBreak) line += ' ';
        inBreak = false;
        line += c;
    }
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}
