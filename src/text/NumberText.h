#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 0 to 15 for a hexadecimal digit of either case; 16, more than any digit of radix 16 or
// less, for any other character.
int hexDigitValue(char c);

// The white space of the C runtime's isspace in the "C" locale (blank, tab, line feed, vertical
// tab, form feed, carriage return), whatever locale the host process has set: the readers of
// numbers skip it and end a number at it.
bool isBlank(char c);

// Lower-case hexadecimal digits of the bytes; with `spaced` equal to 1 every byte's two digits
// are followed by a blank. Null bytes or a count of 0 or less give the empty text.
std::string hexText(const std::uint8_t* bytes, std::int32_t count, std::uint8_t spaced);

// Dotted-quad text of a host-order IPv4 address, most significant byte first.
std::string addressToText(std::uint32_t address);

// A host-order IPv4 address written strictly: four decimal parts of 1 to 3 digits, each 0 to
// 255, joined by "." (leading zeros read as decimal, "010" is 10), from `at` on. True moves `at`
// past the address; a digit right after one of its parts (a fourth digit) makes it false. False
// leaves `address` and `at` unchanged. The form of the ranges of a sweep and of the console
// program's command line, where an address that inet_addr would read otherwise ("10.1",
// "0x0a.1.2.3", "010.1.2.3" as octal) is a mistake, not an address.
bool readDottedQuad(const std::string& text, std::size_t& at, std::uint32_t& address);

// A host-order IPv4 address read by the rules of the socket library's inet_addr: one to four
// parts, each decimal, octal (leading 0) or hexadecimal (leading 0x); the last part fills the
// remaining bytes. A text that is not an address, the empty text included, gives 0xFFFFFFFF.
std::uint32_t textToAddress(const std::string& text);
