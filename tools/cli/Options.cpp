#include "Options.h"

#include <algorithm>
#include <cstddef>

#include "Errors.h"

namespace {

std::string element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of 1 to `maxDigits` decimal digits making up the whole text.
bool parseDecimal(const std::string& text, std::size_t maxDigits, std::uint32_t& value) {
    if (text.empty() || text.size() > maxDigits) return false;
    value = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

// The decimal number of an option's value from `low` to `high`, or UsageError naming the
// option and `what` it takes.
std::uint32_t number(const std::string& text, std::uint32_t low, std::uint32_t high, const char* option,
                     const char* what) {
    std::uint64_t value = 0;
    bool valid = !text.empty() && text.size() <= 10;
    for (char c : text) {
        if (!isDigit(c)) valid = false;
        if (valid) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!valid || value < low || value > high) {
        throw UsageError(std::string(option) + " takes " + what + " from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    }
    return static_cast<std::uint32_t>(value);
}

// One --remote value as an entry of a RemoteSubnets value: ADDR:MASK followed by ";".
// Discover and RegisterRemoteSubnets read the same form.
std::string remoteSubnetEntry(const std::string& subnet) {
    const std::size_t separator = subnet.find_first_of("/:");
    const std::string addressText = subnet.substr(0, separator);
    std::uint32_t address = 0;
    std::uint32_t mask = 0xFFFFFFFFu;
    bool valid = ipv4::parseAddress(addressText, address);
    if (valid && separator != std::string::npos) {
        valid = ipv4::parseMask(subnet.substr(separator + 1), mask);
    }
    if (!valid) {
        throw UsageError("--remote takes ADDR/MASK, ADDR:MASK or ADDR in dotted decimal, the mask dotted or as a "
                         "prefix length 1 to 32, not '" + subnet + "'");
    }
    return ipv4::format(address) + ":" + ipv4::format(mask) + ";";
}

}  // namespace

// --- IPv4 text ---

namespace ipv4 {

bool parseAddress(const std::string& text, std::uint32_t& address) {
    std::uint32_t result = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.', start);
        const bool last = part == 3;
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

bool parseMask(const std::string& text, std::uint32_t& mask) {
    std::uint32_t result = 0;
    if (text.find('.') == std::string::npos) {
        std::uint32_t prefix = 0;
        if (!parseDecimal(text, 2, prefix) || prefix < 1 || prefix > 32) return false;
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

std::string format(std::uint32_t address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) text += '.';
    }
    return text;
}

}  // namespace ipv4

// --- discovery ---

namespace {

const char* const kDiscoveryExclusive =
    "--params cannot be combined with --timeout, --local, --remote, --unicast or --parallel";

}  // namespace

void DiscoveryOptions::composing() {
    if (raw_) throw UsageError(kDiscoveryExclusive);
    composed_ = true;
}

void DiscoveryOptions::setTimeout(const std::string& milliseconds) {
    composing();
    timeout_ = std::to_string(number(milliseconds, 1, 2147483647u, "--timeout", "a number of milliseconds"));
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
    remote_ += remoteSubnetEntry(subnet);
}

void DiscoveryOptions::setUnicast() {
    composing();
    unicast_ = true;
}

void DiscoveryOptions::setParallel(const std::string& passes) {
    composing();
    parallel_ = number(passes, 1, kMaxParallel, "--parallel", "a number of passes");
}

void DiscoveryOptions::setParameters(const std::string& text) {
    if (composed_) throw UsageError(kDiscoveryExclusive);
    raw_ = true;
    rawText_ = text;
}

std::string DiscoveryOptions::parameterText() const {
    if (raw_) return rawText_;
    std::string text = element("LocalSubnets", local_ ? "1" : "0");
    if (!remote_.empty()) text += element("RemoteSubnets", remote_);
    if (!timeout_.empty()) text += element("TIMEOUT", timeout_);
    if (unicast_) text += element("UNICAST", "1");
    if (parallel_ > 1) text += element("PARALLEL", std::to_string(parallel_));
    return text;
}

// --- configure ---

namespace {

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The twelve digits of a MAC text, or "" when it is none of the accepted forms.
std::string macDigits(const std::string& text) {
    std::string digits;
    if (text.size() == 17) {
        const char separator = text[2];
        if (separator != ':' && separator != '-') return std::string();
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (index % 3 == 2) {
                if (text[index] != separator) return std::string();
            } else {
                digits += text[index];
            }
        }
    } else {
        digits = text;
    }
    if (digits.size() != 12) return std::string();
    for (char& c : digits) {
        if (!isHexDigit(c)) return std::string();
        c = lower(c);
    }
    return digits;
}

std::string hostAddress(const std::string& option, const std::string& text) {
    std::uint32_t address = 0;
    if (!ipv4::parseAddress(text, address) || address == 0 || address == 0xFFFFFFFFu) {
        throw UsageError(option + " takes a dotted-decimal IPv4 address other than 0.0.0.0 and 255.255.255.255, not '" +
                         text + "'");
    }
    return ipv4::format(address);
}

const char* const kDhcpConflict = "--dhcp cannot be combined with --address, --mask or --gateway";
const char* const kRawConflict = "--params cannot be combined with --dhcp, --address, --mask or --gateway";

}  // namespace

void ConfigureOptions::choose(Mode mode) {
    if (mode_ == Mode::None || mode_ == mode) {
        mode_ = mode;
        return;
    }
    if (mode == Mode::Raw || mode_ == Mode::Raw) throw UsageError(kRawConflict);
    throw UsageError(kDhcpConflict);
}

void ConfigureOptions::setMac(const std::string& text) {
    const std::string digits = macDigits(text);
    if (digits.empty()) {
        throw UsageError("--mac takes twelve hexadecimal digits (000400a112c3, or 00:04:00:a1:12:c3), not '" + text +
                         "'");
    }
    mac_ = digits;
}

void ConfigureOptions::setPort(const std::string& text) {
    const bool valid = text.size() == 1 && static_cast<unsigned char>(text[0]) > 0x20 &&
                       static_cast<unsigned char>(text[0]) != 0x7f && text[0] != '<' && text[0] != '>';
    if (!valid) throw UsageError("--port takes the one-character port name of a record (1, 2, ...), not '" + text + "'");
    port_ = text;
}

void ConfigureOptions::setDhcp() { choose(Mode::Dhcp); }

void ConfigureOptions::setAddress(const std::string& text) {
    choose(Mode::Static);
    address_ = hostAddress("--address", text);
}

void ConfigureOptions::setMask(const std::string& text) {
    choose(Mode::Static);
    std::uint32_t mask = 0;
    if (!ipv4::parseMask(text, mask) || mask == 0xFFFFFFFFu) {
        throw UsageError("--mask takes a contiguous dotted mask or a prefix length from 1 to 31, not '" + text + "'");
    }
    mask_ = ipv4::format(mask);
}

void ConfigureOptions::setGateway(const std::string& text) {
    choose(Mode::Static);
    if (text.empty()) {
        throw UsageError("--gateway cannot be empty: the plug-in refuses an empty gateway, so it cannot clear one "
                         "(leave --gateway out to keep the adapter's)");
    }
    gateway_ = hostAddress("--gateway", text);
}

void ConfigureOptions::setParameters(const std::string& text) {
    choose(Mode::Raw);
    rawText_ = text;
}

void ConfigureOptions::check() const {
    if (mac_.empty()) throw UsageError("configure needs --mac MACUAA");
    if (mode_ == Mode::None) {
        throw UsageError("configure needs the new settings: --dhcp, --address/--mask/--gateway, or --params");
    }
}

std::string ConfigureOptions::parameterText() const {
    switch (mode_) {
        case Mode::Dhcp: return element("IPADDRSOURCE", "1");
        case Mode::Raw: return rawText_;
        case Mode::None: return std::string();
        case Mode::Static: break;
    }
    std::string text = element("IPADDRSOURCE", "0");
    if (!address_.empty()) text += element("IPADDRESS", address_);
    if (!mask_.empty()) text += element("IPNETMASK", mask_);
    if (!gateway_.empty()) text += element("IPGATEWAY", gateway_);
    return text;
}

// --- register ---

namespace {

const char* const kRegisterExclusive = "--params cannot be combined with --remote";

}  // namespace

void RegisterOptions::addRemote(const std::string& subnet) {
    if (raw_) throw UsageError(kRegisterExclusive);
    remote_ += remoteSubnetEntry(subnet);
}

void RegisterOptions::setParameters(const std::string& text) {
    if (!remote_.empty()) throw UsageError(kRegisterExclusive);
    raw_ = true;
    rawText_ = text;
}

std::string RegisterOptions::parameterText() const {
    if (raw_) return rawText_;
    if (remote_.empty()) throw UsageError("register needs --remote SUBNET or --params TEXT");
    return element("RemoteSubnets", remote_);
}

// --- watch ---

void WatchOptions::setGone(const std::string& rounds) {
    goneAfter_ = number(rounds, 1, 1000000, "--gone", "a number of rounds");
}

void WatchOptions::setInterval(const std::string& milliseconds) {
    intervalMs_ = number(milliseconds, 0, 2147483647u, "--interval", "a number of milliseconds");
}

void WatchOptions::setRounds(const std::string& rounds) {
    rounds_ = number(rounds, 1, 2147483647u, "--rounds", "a number of rounds");
}

// --- filter ---

void FilterText::add(const std::string& pair) {
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw UsageError("a filter is TAG=VALUE, not '" + pair + "'");
    }
    const std::string tag = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    if (tag.find_first_of("<>") != std::string::npos) {
        throw UsageError("a filter tag cannot hold '<' or '>': '" + tag + "'");
    }
    const std::string closing = "</" + tag + ">";
    if (value.find(closing) != std::string::npos) {
        throw UsageError("the value of " + tag + " cannot hold " + closing);
    }
    if (std::find(tags_.begin(), tags_.end(), tag) != tags_.end()) {
        throw UsageError("the filter names " + tag + " twice");
    }
    tags_.push_back(tag);
    text_ += element(tag, value);
}
