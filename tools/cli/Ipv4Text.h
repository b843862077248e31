#pragma once

#include <cstdint>
#include <string>

// Strict dotted-decimal IPv4 text for the command line. Addresses are host-order numbers.
class Ipv4Text {
public:
    // Four decimal parts of 1 to 3 digits, each 0 to 255, and nothing else. Leading zeros are
    // read as decimal (the program writes the address back without them).
    static bool parseAddress(const std::string& text, std::uint32_t& address);
    // A dotted mask whose one bits are contiguous from the top, or a prefix length 1 to 32.
    // The empty mask (0.0.0.0 or /0) is refused: it would aim at the limited broadcast address.
    static bool parseMask(const std::string& text, std::uint32_t& mask);
    static std::string format(std::uint32_t address);
};
