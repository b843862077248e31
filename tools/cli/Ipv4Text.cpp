/*
 * Converts between dotted IPv4 text and host-order numbers, with the first part in the top byte.
 * parseMask uses parseAddress for dotted masks, and both write their output argument only on
 * success.
 */
#include "Ipv4Text.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of 1 to `maxDigits` decimal digits making up the whole text.
bool parseDecimal(const std::string& text, std::size_t maxDigits, std::uint32_t& value) {
    // Callers ask for at most three digits, so the sum below cannot overflow 32 bits.
    if (text.empty() || text.size() > maxDigits) return false;
    value = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

}  // namespace

bool Ipv4Text::parseAddress(const std::string& text, std::uint32_t& address) {
    std::uint32_t result = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.', start);
        const bool last = part == 3;
        // The first three parts need a dot after them and the fourth must have none, which refuses
        // both "10.0.1" and "10.0.0.1.5".
        if (last != (dot == std::string::npos)) return false;
        const std::string piece = text.substr(start, last ? std::string::npos : dot - start);
        std::uint32_t value = 0;
        if (!parseDecimal(piece, 3, value) || value > 255) return false;
        result = (result << 8) | value;
        start = dot + 1;
    }
    address = result;
    return true;
}

bool Ipv4Text::parseMask(const std::string& text, std::uint32_t& mask) {
    std::uint32_t result = 0;
    if (text.find('.') == std::string::npos) {
        std::uint32_t prefix = 0;
        if (!parseDecimal(text, 2, prefix) || prefix < 1 || prefix > 32) return false;
        // Prefix 24 shifts the ones down to 0x000000FF, whose complement is 0xFFFFFF00. Prefix 32
        // has its own case because shifting a 32-bit value by 32 is undefined.
        result = prefix == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefix);
    } else {
        if (!parseAddress(text, result)) return false;
        // Contiguous from the top: the complement plus one is a power of two (or zero).
        const std::uint32_t hostBits = ~result;
        if (result == 0 || (hostBits & (hostBits + 1)) != 0) return false;
    }
    mask = result;
    return true;
}

std::string Ipv4Text::format(std::uint32_t address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) text += '.';
    }
    return text;
}
