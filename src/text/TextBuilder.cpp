#include "text/TextBuilder.h"

namespace {

// The digits of the value in the radix, as the runtime library's _ultoa writes them: no
// leading zeros ("0" for zero), letters for digits above 9 in lower case. The runtime leaves a
// radix outside 2 to 36 undefined (Wine's crashes on radix 0), so it is never passed on: such
// a radix gives the empty text, for every value.
std::string unsignedText(std::uint32_t value, int radix) {
    if (radix < 2 || radix > 36) return std::string();
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    char scratch[32];  // 32 digits of radix 2 at most
    std::size_t start = sizeof scratch;
    const auto base = static_cast<std::uint32_t>(radix);
    do {
        scratch[--start] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    return std::string(scratch + start, sizeof scratch - start);
}

// As _ltoa: with radix 10 a negative value is "-" and its magnitude; with any other radix the
// 32 bits are written as an unsigned number (-1 in radix 16 is "ffffffff").
std::string signedText(std::int32_t value, int radix) {
    const auto bits = static_cast<std::uint32_t>(value);
    if (radix == 10 && value < 0) return "-" + unsignedText(0u - bits, radix);
    return unsignedText(bits, radix);
}

}  // namespace

TextBuilder::TextBuilder(const char* characters) : text_(characters != nullptr ? characters : "") {}

TextBuilder::TextBuilder(const std::string& text) : text_(text) {}

TextBuilder::TextBuilder(std::int32_t value, int radix) : text_(signedText(value, radix)) {}

TextBuilder::TextBuilder(std::uint32_t value, int radix) : text_(unsignedText(value, radix)) {}

TextBuilder& TextBuilder::append(const std::string& text) {
    text_ += text;
    return *this;
}

TextBuilder& TextBuilder::append(const char* characters) {
    if (characters != nullptr) text_ += characters;
    return *this;
}

TextBuilder& TextBuilder::appendDecimal(std::uint32_t value) {
    text_ += unsignedText(value, 10);
    return *this;
}

std::string TextBuilder::str() const { return text_; }
