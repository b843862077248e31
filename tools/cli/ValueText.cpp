#include "ValueText.h"

namespace valueText {

namespace {

// Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The table of RFC 3629, section 4.
std::size_t decode(const std::string& bytes, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t low = 0;  // the smallest code point of that length: anything below is overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        low = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        low = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        low = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    for (std::size_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(bytes[at + index]);
        if (!continuation(byte)) return 0;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    if (codePoint < low || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool isUtf8(const std::string& bytes) {
    char32_t codePoint = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = decode(bytes, at, codePoint);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::u32string codePoints(const std::string& bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    if (isUtf8(bytes)) {
        for (std::size_t at = 0; at < bytes.size();) {
            char32_t codePoint = 0;
            at += decode(bytes, at, codePoint);
            text += codePoint;
        }
    } else {
        for (char c : bytes) text += static_cast<char32_t>(static_cast<unsigned char>(c));
    }
    return text;
}

// U+20AC takes the three-byte branch and becomes E2 82 AC. Surrogates are not filtered out.
void appendUtf8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::size_t length(const std::string& utf8) {
    std::size_t count = 0;
    for (char c : utf8) {
        if (!continuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

}  // namespace valueText
