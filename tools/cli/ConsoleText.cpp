#include "ConsoleText.h"

#include <cstddef>

namespace {

const char kHex[] = "0123456789abcdef";

void appendEscaped(std::string& shown, unsigned char byte) {
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
}

// Appends text[index...] escaped as far as one character goes and returns the next index.
// `keepLineEnds`: LF and CR LF pass; `escapeBackslash`: the backslash is escaped too.
std::size_t appendShown(std::string& shown, const std::string& text, std::size_t index, bool keepLineEnds,
                        bool escapeBackslash) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (keepLineEnds && byte == '\n') {
        shown += '\n';
        return index + 1;
    }
    if (keepLineEnds && byte == '\r' && index + 1 < text.size() && text[index + 1] == '\n') {
        shown += "\r\n";
        return index + 2;
    }
    if (byte < 0x20 || byte == 0x7f || (escapeBackslash && byte == '\\')) {
        appendEscaped(shown, byte);
        return index + 1;
    }
    // A C1 control in UTF-8: C2 followed by 80 to 9F.
    if (byte == 0xC2 && index + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[index + 1]);
        if (next >= 0x80 && next <= 0x9F) {
            appendEscaped(shown, byte);
            appendEscaped(shown, next);
            return index + 2;
        }
    }
    shown += static_cast<char>(byte);
    return index + 1;
}

}  // namespace

namespace consoleText {

std::string rawRecords(const std::vector<std::string>& records) {
    std::string shown;
    for (const std::string& record : records) {
        for (std::size_t index = 0; index < record.size();) index = appendShown(shown, record, index, false, true);
        shown += '\n';
    }
    return shown;
}

std::string lines(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) index = appendShown(shown, text, index, true, false);
    return shown;
}

}  // namespace consoleText
