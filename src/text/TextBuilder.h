#pragma once

#include <cstdint>
#include <string>

// Composes protocol lines and number text.
class TextBuilder {
public:
    // A null pointer starts empty.
    explicit TextBuilder(const char* characters);
    explicit TextBuilder(const std::string& text);
    // The value in the radix; with radix 10 a negative value gets a leading "-", any other
    // radix writes the bits unsigned. Digits above 9 are lower-case letters.
    TextBuilder(std::int32_t value, int radix);
    TextBuilder(std::uint32_t value, int radix);

    TextBuilder& append(const std::string& text);
    // A null pointer appends nothing.
    TextBuilder& append(const char* characters);
    TextBuilder& appendDecimal(std::uint32_t value);
    std::string str() const;

private:
    std::string text_;
};
