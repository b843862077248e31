/*
 * Collects the search options and joins them into tagged parameter text. The setters for single
 * options call composing() before they look at their value, and setParameters() tests the flag it
 * leaves, so the conflict with a raw text is found in either order. Values are checked when set,
 * and parameterText() only assembles them in a fixed order.
 */
#include "DiscoveryOptions.h"

#include <cstdint>

#include "RemoteSubnetEntry.h"
#include "UsageError.h"

namespace {

const char* const kExclusive =
    "--params cannot be combined with --timeout, --local, --remote, --unicast or --parallel";

std::string element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

}  // namespace

void DiscoveryOptions::composing() {
    if (raw_) throw UsageError(kExclusive);
    composed_ = true;
}

void DiscoveryOptions::setTimeout(const std::string& milliseconds) {
    composing();
    std::uint64_t value = 0;
    // Ten digits are as many as 2147483647 has. The limit also keeps the sum within 64 bits, as it
    // cannot pass 9999999999.
    bool valid = !milliseconds.empty() && milliseconds.size() <= 10;
    for (char c : milliseconds) {
        if (c < '0' || c > '9') valid = false;
        if (valid) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!valid || value < 1 || value > 2147483647u) {
        throw UsageError("--timeout takes a number of milliseconds from 1 to 2147483647, not '" + milliseconds + "'");
    }
    // Rewritten from the number, which drops leading zeros: 0500 is stored as 500.
    timeout_ = std::to_string(value);
}

void DiscoveryOptions::setLocal(const std::string& onOff) {
    composing();
    if (onOff == "on") {
        local_ = true;
    } else if (onOff == "off") {
        local_ = false;
    } else {
        throw UsageError("--local takes on or off, not '" + onOff + "'");
    }
}

void DiscoveryOptions::addRemote(const std::string& subnet) {
    composing();
    // Entries are appended, so repeated calls build up one list in the order given.
    remote_ += RemoteSubnetEntry::parse(subnet);
}

void DiscoveryOptions::setUnicast() {
    composing();
    unicast_ = true;
}

void DiscoveryOptions::setParallel(const std::string& passes) {
    composing();
    std::uint64_t value = 0;
    bool valid = !passes.empty() && passes.size() <= 10;
    for (char c : passes) {
        if (c < '0' || c > '9') valid = false;
        if (valid) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!valid || value < 1 || value > kMaxParallel) {
        throw UsageError("--parallel takes a number of passes from 1 to " + std::to_string(kMaxParallel) + ", not '" +
                         passes + "'");
    }
    // The range check above makes the narrowing lossless.
    parallel_ = static_cast<unsigned>(value);
}

void DiscoveryOptions::setParameters(const std::string& text) {
    // Only composed options conflict here; a second raw text would replace the first.
    if (composed_) throw UsageError(kExclusive);
    raw_ = true;
    rawText_ = text;
}

std::string DiscoveryOptions::parameterText() const {
    // The flag decides, not the text, so an empty raw text is returned as it is instead of the
    // composed defaults.
    if (raw_) return rawText_;
    // Written in both cases, so the text states the choice even when --local was not given.
    std::string text = element("LocalSubnets", local_ ? "1" : "0");
    if (!remote_.empty()) text += element("RemoteSubnets", remote_);
    if (!timeout_.empty()) text += element("TIMEOUT", timeout_);
    if (unicast_) text += element("UNICAST", "1");
    if (parallel_ > 1) text += element("PARALLEL", std::to_string(parallel_));
    return text;
}
