#include "discovery/DiscoveryParameters.h"

#include <cctype>
#include <limits>

#include "text/TaggedText.h"

namespace {

const char* const kDefaultParameters = "<LocalSubnets>1</LocalSubnets><RemoteSubnets></RemoteSubnets>";

// A plain decimal number, saturated at `most`; 0 for an empty value or any other character.
std::uint32_t readPlainNumber(const std::string& value, std::uint32_t most) {
    std::uint32_t number = 0;
    for (const char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
        // Clamping inside the loop lets the remaining characters still be checked: with a most of
        // 1024, "5000" gives 1024 but "5000x" gives 0.
        if (number > most) number = most;  // also keeps the sum from overflowing
    }
    return number;
}

std::uint32_t readGroupSize(const std::string& value) {
    const std::uint32_t size = readPlainNumber(value, kMaxParallel);
    return size < 2 ? 1 : size;
}

// Unlike PARALLEL, a count above the most is no count at all: it gives 1.
std::uint32_t readQueryCount(const std::string& value) {
    // Reading up to one above the maximum keeps "too many" distinguishable from the maximum
    // itself: "8" stays 8, while "9" and "200" both end as 9 and so give 1.
    const std::uint32_t count = readPlainNumber(value, kMaxQueries + 1);
    return count < 1 || count > kMaxQueries ? 1 : count;
}

}  // namespace

std::int32_t readDecimal(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::int64_t value = 0;
    // The limit is 2147483648, the magnitude of the lowest 32-bit value, so "-2147483648" converts
    // exactly; a positive value that reaches it is lowered to 2147483647 at the end.
    const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > limit) value = limit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value > std::numeric_limits<std::int32_t>::max() ? limit - 1 : value);
}

DiscoveryParameters readDiscoveryParameters(const std::string& text) {
    DiscoveryParameters parameters;
    std::string value;
    parameters.unicast = getTagValue(text, "UNICAST", value) && value == "1";

    value.clear();
    if (getTagValue(text, "TIMEOUT", value) && !value.empty()) {
        // A negative number has no meaning for a time-out and leaves it unchanged, like 0.
        const std::int32_t timeout = readDecimal(value);
        if (timeout > 0) {
            parameters.replacesTimeout = true;
            parameters.timeout = static_cast<std::uint32_t>(timeout);
        }
    }

    const std::string switches = text.empty() ? std::string(kDefaultParameters) : text;
    value.clear();
    parameters.localSubnets = getTagValue(switches, "LocalSubnets", value) && value == "1";

    getTagValue(text, "RemoteSubnets", parameters.remoteSubnets);

    value.clear();
    if (getTagValue(text, "PARALLEL", value)) parameters.parallel = readGroupSize(value);
    value.clear();
    if (getTagValue(text, "QUERIES", value)) parameters.queries = readQueryCount(value);
    value.clear();
    if (getTagValue(text, "RATE", value)) parameters.rate = readPlainNumber(value, 1000000);
    parameters.sweepRefused = !readSweep(text, kMostSweepHosts, parameters.sweep);
    return parameters;
}
