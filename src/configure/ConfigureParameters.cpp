#include "configure/ConfigureParameters.h"

#include <cctype>
#include <list>

#include "text/NumberText.h"
#include "text/TaggedText.h"

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// One "%d" at `at`: white space, an optional sign, at least one digit. Saturates far beyond
// the byte range, which is all that matters to the caller.
bool readNumber(const std::string& text, std::size_t& at, std::int64_t& value) {
    std::size_t cursor = at;
    while (cursor < text.size() && isBlank(text[cursor])) ++cursor;
    bool negative = false;
    if (cursor < text.size() && (text[cursor] == '+' || text[cursor] == '-')) negative = text[cursor++] == '-';
    if (cursor >= text.size() || !isDigit(text[cursor])) return false;
    std::int64_t number = 0;
    for (; cursor < text.size() && isDigit(text[cursor]); ++cursor) {
        if (number < 0x100000000LL) number = number * 10 + (text[cursor] - '0');
    }
    value = negative ? -number : number;
    at = cursor;
    return true;
}

// The 32-bit address of four numbers, the first as the most significant byte; each is taken
// modulo 256 (the callers have checked the range).
std::uint32_t dottedValue(const DottedNumbers& numbers) {
    std::uint32_t address = 0;
    for (const std::int64_t part : numbers.parts) address = address << 8 | (static_cast<std::uint32_t>(part) & 0xFF);
    return address;
}

}  // namespace

std::string mergeParameters(const std::string& device, const std::string& parameters) {
    std::string merged = device;
    std::list<std::string> names;
    listTags(parameters, names);
    for (const std::string& name : names) {
        std::string value;
        if (getTagValue(parameters, name, value)) setTagValue(merged, name, value);
    }
    return merged;
}

bool isDhcpRequested(const std::string& merged) {
    std::string source;
    getTagValue(merged, "IPADDRSOURCE", source);
    return source == "1";
}

bool validateAddresses(const std::string& merged) {
    for (const char* name : {"IPADDRESS", "IPGATEWAY", "IPNETMASK"}) {
        std::string value;
        if (getTagValue(merged, name, value) && !isValidAddress(value)) return false;
    }
    return true;
}

DottedNumbers readDottedNumbers(const std::string& text) {
    DottedNumbers numbers;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') break;
            ++at;
        }
        if (!readNumber(text, at, numbers.parts[part])) break;
        numbers.count = part + 1;
    }
    return numbers;
}

bool isValidAddress(const std::string& text) {
    const DottedNumbers numbers = readDottedNumbers(text);
    std::uint32_t address = 0;
    for (const std::int64_t part : numbers.parts) {
        if (part < 0 || part > 255) return false;
        address = address << 8 | static_cast<std::uint32_t>(part);
    }
    return address != 0 && address != 0xFFFFFFFF;
}

bool isNetworkOrBroadcast(std::uint32_t address, std::uint32_t mask) {
    const std::uint32_t hostBits = ~mask;
    // No host bit, or exactly one: a /32 or /31.
    if ((hostBits & (hostBits - 1)) == 0) return false;
    const std::uint32_t host = address & hostBits;
    return host == 0 || host == hostBits;
}

bool namesItsSubnet(const std::string& merged) {
    std::string address;
    std::string mask;
    if (!getTagValue(merged, "IPADDRESS", address) || !getTagValue(merged, "IPNETMASK", mask)) return false;
    return isNetworkOrBroadcast(dottedValue(readDottedNumbers(address)), dottedValue(readDottedNumbers(mask)));
}

std::string stripLeadingZeros(const std::string& text) {
    std::size_t first = 0;
    while (text.size() - first >= 2 && text[first] == '0') ++first;
    return text.substr(first);
}

void normalizeAddress(std::string& text) {
    // Written from the numbers the check read: for four plain dotted parts this is each part
    // without its leading zeros; a shorter text gets its missing parts as 0, and blanks, signs
    // or characters after the fourth number, which the check skipped, are dropped too.
    const DottedNumbers numbers = readDottedNumbers(text);
    std::string normal;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) normal += '.';
        normal += std::to_string(numbers.parts[part]);
    }
    text = normal;
}
