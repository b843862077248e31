#include "ConsoleText.h"

#include <cstddef>

#include "ValueText.h"

namespace {

const char kHex[] = "0123456789abcdef";

void appendEscaped(std::string& shown, unsigned char byte) {
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
}

void appendHidden(std::string& shown, char32_t codePoint) {
    const int digits = codePoint > 0xFFFF ? 8 : 4;
    shown += codePoint > 0xFFFF ? "\\U" : "\\u";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) shown += kHex[(codePoint >> shift) & 0xF];
}

// What a text is shown with.
struct Escapes {
    bool controls;     // C0, DEL and C1
    bool lineEnds;     // LF and CR LF too (when controls are)
    bool backslash;
};

// Appends text[index...] escaped as far as one character goes and returns the next index.
std::size_t appendShown(std::string& shown, const std::string& text, std::size_t index, const Escapes& escapes) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte < 0x80) {
        const bool control = byte < 0x20 || byte == 0x7f;
        const bool lineEnd =
            byte == '\n' || (byte == '\r' && index + 1 < text.size() && text[index + 1] == '\n');
        if ((control && escapes.controls && (escapes.lineEnds || !lineEnd)) ||
            (byte == '\\' && escapes.backslash)) {
            appendEscaped(shown, byte);
        } else {
            shown += static_cast<char>(byte);
        }
        return index + 1;
    }
    char32_t codePoint = 0;
    const std::size_t length = valueText::decode(text, index, codePoint);
    if (length == 0) {
        shown += static_cast<char>(byte);  // no UTF-8 here: a console shows a replacement character
        return index + 1;
    }
    if (escapes.controls && codePoint <= 0x9F) {
        // A C1 control: the two bytes of its sequence, C2 80 to C2 9F.
        appendEscaped(shown, byte);
        appendEscaped(shown, static_cast<unsigned char>(text[index + 1]));
    } else if (consoleText::hidden(codePoint)) {
        appendHidden(shown, codePoint);
    } else {
        shown.append(text, index, length);
    }
    return index + length;
}

std::string shown(const std::string& text, const Escapes& escapes) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) index = appendShown(result, text, index, escapes);
    return result;
}

}  // namespace

namespace consoleText {

bool hidden(char32_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || c == 0x2060 ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE007F);
}

std::string rawRecords(const std::vector<std::string>& records) {
    std::string result;
    for (const std::string& record : records) {
        for (std::size_t index = 0; index < record.size();) {
            index = appendShown(result, record, index, {true, true, true});
        }
        result += '\n';
    }
    return result;
}

std::string lines(const std::string& text) { return shown(text, {true, false, false}); }

std::string line(const std::string& text) { return shown(text, {true, true, false}); }

std::string visible(const std::string& text) { return shown(text, {false, false, false}); }

}  // namespace consoleText
