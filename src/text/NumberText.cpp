#include "text/NumberText.h"

namespace {

constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// One part of an address, read as strtoul with base 0 reads it after inet_addr has checked that
// it starts with a decimal digit: "0x" or "0X" and at least one hexadecimal digit, else a leading
// 0 and octal digits, else decimal digits. Advances `p` past the digits. A value beyond 32 bits
// (where strtoul saturates) is reported as more than 0xFFFFFFFF; a "0x" without a hexadecimal
// digit is not a number at all.
bool readPart(const char*& p, std::uint64_t& value) {
    if (!isDecimalDigit(*p)) return false;
    unsigned radix = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        if (hexDigitValue(p[2]) >= 16) return false;
        radix = 16;
        p += 2;
    } else if (p[0] == '0') {
        radix = 8;
    }
    value = 0;
    for (int digit = hexDigitValue(*p); digit < static_cast<int>(radix); digit = hexDigitValue(*++p)) {
        value = value * radix + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu) value = 0x100000000u;  // saturated; keeps reading the digits
    }
    return true;
}

}  // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string hexText(const std::uint8_t* bytes, std::int32_t count, std::uint8_t spaced) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    if (bytes == nullptr || count <= 0) return text;
    text.reserve(static_cast<std::size_t>(count) * (spaced == 1 ? 3 : 2));
    for (std::int32_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
        if (spaced == 1) text += ' ';
    }
    return text;
}

bool readDottedQuad(const std::string& text, std::size_t& at, std::uint32_t& address) {
    std::size_t next = at;
    std::uint32_t result = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (next >= text.size() || text[next] != '.') return false;
            ++next;
        }
        const std::size_t start = next;
        std::uint32_t value = 0;
        while (next < text.size() && isDecimalDigit(text[next]) && next - start < 3) {
            value = value * 10 + static_cast<std::uint32_t>(text[next] - '0');
            ++next;
        }
        if (next == start || value > 255 || (next < text.size() && isDecimalDigit(text[next]))) return false;
        result = result << 8 | value;
    }
    address = result;
    at = next;
    return true;
}

std::string addressToText(std::uint32_t address) {
    char text[16];  // "255.255.255.255"
    char* out = text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned part = (address >> shift) & 0xFFu;
        if (part >= 100) *out++ = static_cast<char>('0' + part / 100);
        if (part >= 10) *out++ = static_cast<char>('0' + part / 10 % 10);
        *out++ = static_cast<char>('0' + part % 10);
        if (shift != 0) *out++ = '.';
    }
    return std::string(text, out);
}

// inet_addr of Windows Sockets, written out so that it needs no socket library (checked
// against ws2_32's inet_addr under Wine over a table of inputs, see tests/portable):
// - The text is read as a C string, up to its first NUL.
// - The text made of exactly one blank gives 0 (a special case of Windows).
// - One to four parts separated by "."; each starts with a decimal digit (no sign, no leading
//   blank) and is decimal, octal with a leading 0 ("010" is 8, "08" is invalid) or hexadecimal
//   with a leading 0x or 0X ("0x" alone is invalid). Leading zeros are allowed in any number.
// - a.b.c.d: each part 0 to 255. a.b.c: c fills the last 16 bits (up to 65535). a.b: b fills the
//   last 24 bits (up to 16777215). a: the whole 32 bits. A part out of its range is invalid.
// - The address ends at the end of the text or at a white-space character (blank, tab, line
//   feed, vertical tab, form feed, carriage return): whatever follows it is ignored, so
//   "1.2.3.4 junk" is 1.2.3.4 and "1 .2.3.4" is 1. Any other character after a part other than
//   "." makes the text invalid ("1.2.3.4x", "1.2.3.4:80", "1.2.3.4."), as does a fifth part.
// - An invalid text, the empty text included, gives 0xFFFFFFFF, the same value as the valid
//   "255.255.255.255" (and "4294967295", "0xffffffff"): callers cannot tell them apart.
std::uint32_t textToAddress(const std::string& text) {
    const char* p = text.c_str();
    if (p[0] == ' ' && p[1] == '\0') return 0;

    std::uint64_t parts[4] = {0, 0, 0, 0};
    std::size_t last = 0;  // index of the last part read
    for (;; ++last) {
        if (last == 4 || !readPart(p, parts[last])) return kNoAddress;
        if (*p == '\0' || isBlank(*p)) break;
        if (*p != '.') return kNoAddress;
        ++p;
    }

    // The last part fills the bytes that the parts before it leave.
    const unsigned lastBits = 32 - 8 * static_cast<unsigned>(last);
    const std::uint64_t lastLimit = (std::uint64_t{1} << lastBits) - 1;
    if (parts[last] > lastLimit) return kNoAddress;
    std::uint32_t address = static_cast<std::uint32_t>(parts[last]);
    for (std::size_t i = 0; i < last; ++i) {
        if (parts[i] > 0xFF) return kNoAddress;
        address |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
    }
    return address;
}
