#include "Options.h"

#include <algorithm>
#include <cstddef>

#include "Errors.h"
#include "discovery/DiscoveryParameters.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

namespace {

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

const char* const kRemoteForms =
    "ADDR/MASK, ADDR:MASK or ADDR in dotted decimal, the mask dotted or as a prefix length 1 to 32";

// One target as an entry of a RemoteSubnets value: ADDR:MASK followed by ";"; "" when the text
// is none of the forms of --remote.
std::string subnetEntry(const std::string& subnet) {
    const std::size_t separator = subnet.find_first_of("/:");
    const std::string addressText = subnet.substr(0, separator);
    std::uint32_t address = 0;
    std::uint32_t mask = 0xFFFFFFFFu;
    bool valid = ipv4::parseAddress(addressText, address);
    if (valid && separator != std::string::npos) {
        valid = ipv4::parseMask(subnet.substr(separator + 1), mask);
    }
    if (!valid) return std::string();
    return addressToText(address) + ":" + addressToText(mask) + ";";
}

// One --remote value as an entry of a RemoteSubnets value. Discover and RegisterRemoteSubnets
// read the same form.
std::string remoteSubnetEntry(const std::string& subnet) {
    const std::string entry = subnetEntry(subnet);
    if (entry.empty()) throw UsageError(std::string("--remote takes ") + kRemoteForms + ", not '" + subnet + "'");
    return entry;
}

}  // namespace

// --- IPv4 text ---

namespace ipv4 {

bool parseAddress(const std::string& text, std::uint32_t& address) {
    std::size_t at = 0;
    std::uint32_t read = 0;
    if (!readDottedQuad(text, at, read) || at != text.size()) return false;
    address = read;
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

}  // namespace ipv4

// --- discovery ---

namespace {

const char* const kDiscoveryExclusive =
    "--params cannot be combined with --timeout, --local, --remote, --targets, --unicast, --parallel, --queries, "
    "--rate or --sweep";

// The first and last host addresses of a subnet: all but its network and broadcast addresses,
// except for /31, both of whose addresses are hosts (RFC 3021), and /32, the one host.
void hostRange(std::uint32_t address, std::uint32_t mask, std::uint32_t& first, std::uint32_t& last) {
    const std::uint32_t network = address & mask;
    const std::uint32_t broadcast = network | ~mask;
    if (mask >= 0xFFFFFFFEu) {
        first = network;
        last = broadcast;
    } else {
        first = network + 1;
        last = broadcast - 1;
    }
}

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
    localGiven_ = true;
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

void DiscoveryOptions::addTargets(const std::string& name, const std::string& content) {
    composing();
    std::size_t start = 0;
    // A byte order mark, as Notepad writes one at the start of a UTF-8 file.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    for (unsigned long line = 1; start <= content.size(); ++line) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string text = content.substr(start, end - start);
        start = end + 1;
        text = text.substr(0, text.find('#'));
        const std::size_t first = text.find_first_not_of(" \t\r\f\v");
        if (first == std::string::npos) continue;
        text = text.substr(first, text.find_last_not_of(" \t\r\f\v") - first + 1);
        const std::string where = name + ":" + std::to_string(line);
        if (text.compare(0, 6, "sweep ") == 0 || text.compare(0, 6, "sweep\t") == 0) {
            checkRange(text.substr(text.find_first_not_of(" \t", 5)), where);
            continue;
        }
        const std::string entry = subnetEntry(text);
        if (entry.empty()) {
            throw UsageError(where + ": a target is " + kRemoteForms + " or sweep RANGE, not '" + text + "'");
        }
        remote_ += entry;
    }
}

void DiscoveryOptions::setUnicast() {
    composing();
    unicast_ = true;
}

void DiscoveryOptions::setParallel(const std::string& passes) {
    composing();
    parallel_ = number(passes, 1, kMaxParallel, "--parallel", "a number of passes");
    parallelGiven_ = true;
}

void DiscoveryOptions::setQueries(const std::string& count) {
    composing();
    queries_ = number(count, 1, kMaxQueries, "--queries", "a number of queries");
}

void DiscoveryOptions::setRate(const std::string& perSecond) {
    composing();
    rate_ = number(perSecond, 1, 1000000, "--rate", "a number of queries a second");
}

namespace {

// A sweep's range as its block: false when it is not ADDR/MASK or ADDR:MASK.
bool parseRange(const std::string& range, std::uint32_t& address, std::uint32_t& mask) {
    const std::size_t separator = range.find_first_of("/:");
    return separator != std::string::npos && ipv4::parseAddress(range.substr(0, separator), address) &&
           ipv4::parseMask(range.substr(separator + 1), mask);
}

unsigned prefixLength(std::uint32_t mask) {
    unsigned bits = 0;
    for (; mask != 0; mask <<= 1) ++bits;
    return bits;
}

}  // namespace

void DiscoveryOptions::checkRange(const std::string& range, const std::string& where) {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    if (!parseRange(range, address, mask)) {
        throw UsageError(where + " takes a range ADDR/MASK or ADDR:MASK, not '" + range + "'");
    }
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    hostRange(address, mask, first, last);
    // The block as the plug-in's SWEEP reads it: its network address and prefix length.
    sweeps_ += addressToText(address & mask) + "/" + std::to_string(prefixLength(mask)) + ";";
    sweepHosts_ += static_cast<std::uint64_t>(last - first) + 1;
}

void DiscoveryOptions::addSweep(const std::string& range) {
    composing();
    checkRange(range, "--sweep");
}

void DiscoveryOptions::allowLargeSweeps() {
    composing();
    allowLarge_ = true;
}

void DiscoveryOptions::setParameters(const std::string& text) {
    if (composed_) throw UsageError(kDiscoveryExclusive);
    raw_ = true;
    rawText_ = text;
}

void DiscoveryOptions::check() const {
    if (raw_) {
        if (rawText_.empty()) return;  // the plug-in searches the computer's own subnets
        // As the plug-in reads the text: its local subnets for a LocalSubnets value of exactly 1,
        // a target for each ";" of RemoteSubnets, the hosts of SWEEP (a malformed SWEEP is the
        // plug-in's to refuse, with 87).
        const DiscoveryParameters read = readDiscoveryParameters(rawText_);
        const bool searchesRemote = read.remoteSubnets.find(';') != std::string::npos;
        if (!read.localSubnets && !searchesRemote && read.sweep.empty() && !read.sweepRefused) {
            throw UsageError("the --params text searches nothing: it needs <LocalSubnets>1</LocalSubnets> or a "
                             "RemoteSubnets value with an entry (ADDR:MASK;), or it is empty for the computer's "
                             "own subnets");
        }
        return;
    }
    if (!sweeps_.empty()) {
        if (localGiven_ && local_) {
            throw UsageError("--sweep searches by unicast, which the computer's own subnets cannot take: leave out "
                             "--local on");
        }
        if (!remote_.empty() && !unicast_) {
            throw UsageError("--sweep searches by unicast: a --remote or --targets subnet beside it needs --unicast "
                             "(it is then searched as its one host)");
        }
        if (sweepHosts_ > kMostSweepHosts) {
            throw UsageError("the sweeps search " + std::to_string(sweepHosts_) + " hosts, more than " +
                             std::to_string(kMostSweepHosts) + " (a /8), the most that one search takes");
        }
        if (sweepHosts_ > kLargestSweep && !allowLarge_) {
            throw UsageError("the sweeps search " + std::to_string(sweepHosts_) + " hosts, more than " +
                             std::to_string(kLargestSweep) + " (a /16); give --allow-large to search them all");
        }
        return;
    }
    if (!local_ && remote_.empty()) {
        throw UsageError("--local off searches nothing without --remote, --targets or --sweep");
    }
}

std::string DiscoveryOptions::parameterText() const {
    if (raw_) return rawText_;
    const bool sweeping = !sweeps_.empty();
    std::string text = makeElement("LocalSubnets", local_ && !sweeping ? "1" : "0");
    if (!remote_.empty()) text += makeElement("RemoteSubnets", remote_);
    // The ranges themselves: the plug-in makes their hosts as it searches them, so the text
    // stays as short as the command line whatever the ranges hold.
    if (sweeping) text += makeElement("SWEEP", sweeps_);
    if (!timeout_.empty()) text += makeElement("TIMEOUT", timeout_);
    if (unicast_) text += makeElement("UNICAST", "1");
    if (queries_ > 1) text += makeElement("QUERIES", std::to_string(queries_));
    const unsigned rate = rate_ != 0 ? rate_ : sweeping ? kSweepRate : 0;
    if (rate != 0) text += makeElement("RATE", std::to_string(rate));
    const unsigned parallel = parallelGiven_ || !sweeping ? parallel_ : kSweepParallel;
    if (parallel > 1) text += makeElement("PARALLEL", std::to_string(parallel));
    return text;
}

// --- configure ---

namespace {

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The characters of `text` but its separators: every `period`-th character, from index
// `period - 1` on, must be `separator`. "" when one is not.
std::string withoutSeparators(const std::string& text, std::size_t period, char separator) {
    std::string digits;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (index % period == period - 1) {
            if (text[index] != separator) return std::string();
        } else {
            digits += text[index];
        }
    }
    return digits;
}

}  // namespace

namespace macAddress {

const char* const kForms =
    "twelve hexadecimal digits, bare (000400a112c3), in pairs joined by ':' or '-' (00:04:00:a1:12:c3) or in "
    "groups of four joined by '.' (0004.00a1.12c3)";

bool parse(const std::string& text, std::string& macuaa) {
    std::string digits;
    if (text.size() == 17 && (text[2] == ':' || text[2] == '-')) {
        digits = withoutSeparators(text, 3, text[2]);
    } else if (text.size() == 14) {
        digits = withoutSeparators(text, 5, '.');
    } else {
        digits = text;
    }
    if (digits.size() != 12) return false;
    for (char& c : digits) {
        if (!isHexDigit(c)) return false;
        c = lower(c);
    }
    macuaa = digits;
    return true;
}

}  // namespace macAddress

namespace {

std::string hostAddress(const std::string& option, const std::string& text) {
    std::uint32_t address = 0;
    if (!ipv4::parseAddress(text, address) || address == 0 || address == 0xFFFFFFFFu) {
        throw UsageError(option + " takes a dotted-decimal IPv4 address other than 0.0.0.0 and 255.255.255.255, not '" +
                         text + "'");
    }
    return addressToText(address);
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
    if (!macAddress::parse(text, mac_)) {
        throw UsageError(std::string("--mac takes a MAC address: ") + macAddress::kForms + ", not '" + text + "'");
    }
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
    mask_ = addressToText(mask);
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
        case Mode::Dhcp: return makeElement("IPADDRSOURCE", "1");
        case Mode::Raw: return rawText_;
        case Mode::None: return std::string();
        case Mode::Static: break;
    }
    std::string text = makeElement("IPADDRSOURCE", "0");
    if (!address_.empty()) text += makeElement("IPADDRESS", address_);
    if (!mask_.empty()) text += makeElement("IPNETMASK", mask_);
    if (!gateway_.empty()) text += makeElement("IPGATEWAY", gateway_);
    return text;
}

// --- register ---

namespace {

const char* const kRegisterExclusive = "--params cannot be combined with --remote";
const char* const kRegisterActions = "--show and --clear exclude each other and --remote and --params";

}  // namespace

void RegisterOptions::choose(RegisterAction action, bool raw) {
    if (chosen_ && action != action_) throw UsageError(kRegisterActions);
    if (chosen_ && raw != raw_) throw UsageError(kRegisterExclusive);
    chosen_ = true;
    action_ = action;
    raw_ = raw;
}

void RegisterOptions::addRemote(const std::string& subnet) {
    choose(RegisterAction::Store, false);
    remote_ += remoteSubnetEntry(subnet);
}

void RegisterOptions::setParameters(const std::string& text) {
    choose(RegisterAction::Store, true);
    rawText_ = text;
}

void RegisterOptions::setShow() { choose(RegisterAction::Show, false); }

void RegisterOptions::setClear() { choose(RegisterAction::Clear, false); }

std::string RegisterOptions::parameterText() const {
    if (!chosen_) throw UsageError("register needs --remote SUBNET, --params TEXT, --show or --clear");
    if (action_ != RegisterAction::Store) return std::string();
    if (raw_) return rawText_;
    return makeElement("RemoteSubnets", remote_);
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
    const std::string closing = makeTagPair(tag).closing;
    if (value.find(closing) != std::string::npos) {
        throw UsageError("the value of " + tag + " cannot hold " + closing);
    }
    if (std::find(tags_.begin(), tags_.end(), tag) != tags_.end()) {
        throw UsageError("the filter names " + tag + " twice");
    }
    std::string wanted = value;
    if (tag == "MACUAA" && !value.empty() && !macAddress::parse(value, wanted)) {
        throw UsageError(std::string("MACUAA takes a MAC address: ") + macAddress::kForms + ", not '" + value + "'");
    }
    tags_.push_back(tag);
    text_ += makeElement(tag, wanted);
}

// --- columns ---

std::vector<std::string> columnList(const std::string& text) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name.empty()) throw UsageError("--columns takes tag names separated by commas, not '" + text + "'");
        if (std::find(columns.begin(), columns.end(), name) != columns.end()) {
            throw UsageError("--columns names " + name + " twice");
        }
        columns.push_back(name);
        if (comma == std::string::npos) return columns;
        start = comma + 1;
    }
}
