#include "Options.h"

#include <algorithm>
#include <cstddef>

#include "Errors.h"
#include "discovery/DiscoveryParameters.h"
#include "discovery/RemoteSubnets.h"
#include "discovery/SubnetTable.h"
#include "discovery/SweepRanges.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of 1 to `maxDigits` decimal digits making up the whole text.
bool parseDecimal(const std::string& text, std::size_t maxDigits, std::uint32_t& value) {
    // Callers ask for two or three digits, so the sum cannot overflow. After a failure `value` may
    // hold a partial number and counts only when the result is true.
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
                         std::to_string(high) + ", not " + errors::quoted(text));
    }
    return static_cast<std::uint32_t>(value);
}

// A target of --remote, --add or --remove added to `targets`, or UsageError naming the option.
void addRemoteTarget(TargetList& targets, const std::string& text, const char* option) {
    if (!targets.addTarget(text, option)) {
        throw UsageError(std::string(option) + " takes " + TargetList::kTargetForms + ", not " + errors::quoted(text));
    }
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
    "--rate, --sweep or --exclude";

// The hosts of the sweeps, counted by the plug-in's reader of SWEEP: `held` those the ranges
// hold together before the exclusions, `searched` those left after them.
void countSweeps(const TargetList& targets, std::uint64_t& held, std::uint64_t& searched) {
    SweepRanges ranges;
    ranges.parse(targets.sweepValue());
    held = ranges.hostCount();
    searched = ranges.searchedCount();
}

}  // namespace

// Composing setters call this before they read their value. It catches an option that follows
// --params; setParameters catches the opposite order through composed_.
void DiscoveryOptions::composing() {
    if (raw_) throw UsageError(kDiscoveryExclusive);
    composed_ = true;
}

void DiscoveryOptions::setTimeout(const std::string& milliseconds) {
    composing();
    // The number is printed back, so "0500" is written as "500". Zero is refused because the
    // plug-in takes it for its own default time-out.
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
        throw UsageError("--local takes on or off, not " + errors::quoted(onOff));
    }
}

void DiscoveryOptions::addRemote(const std::string& subnet) {
    composing();
    addRemoteTarget(targets_, subnet, "--remote");
}

void DiscoveryOptions::addTargets(const std::string& name, const std::string& content) {
    composing();
    targets_.addFile(name, content);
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

void DiscoveryOptions::addSweep(const std::string& range) {
    composing();
    if (!targets_.addSweep(range)) {
        throw UsageError(std::string("--sweep takes a range ") + TargetList::kRangeForms + ", not " +
                         errors::quoted(range));
    }
}

void DiscoveryOptions::addExclusion(const std::string& text) {
    composing();
    if (!targets_.addExclusion(text)) {
        throw UsageError(std::string("--exclude takes ") + TargetList::kExclusionForms + ", not " +
                         errors::quoted(text));
    }
}

void DiscoveryOptions::allowLargeSweeps() {
    composing();
    allowLarge_ = true;
}

void DiscoveryOptions::setParameters(const std::string& text) {
    if (composed_) throw UsageError(kDiscoveryExclusive);
    // A flag, not the text, marks the raw way, so that an empty --params still counts as given and
    // shuts out the composing options.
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
    if (targets_.hasSweeps()) {
        std::uint64_t held = 0;
        std::uint64_t searched = 0;
        countSweeps(targets_, held, searched);
        if (held > kMostSweepHosts) {
            throw UsageError("the sweeps search " + std::to_string(held) + " hosts, more than " +
                             std::to_string(kMostSweepHosts) + " (a /8), the most that one search takes");
        }
        if (searched > kLargestSweep && !allowLarge_) {
            throw UsageError("the sweeps search " + std::to_string(searched) + " hosts, more than " +
                             std::to_string(kLargestSweep) + " (a /16); give --allow-large to search them all");
        }
        if (searched == 0 && !(localGiven_ && local_) && !targets_.hasTargets()) {
            throw UsageError("the exclusions leave nothing to search: they leave out every host of the sweeps");
        }
        return;
    }
    if (!local_ && !targets_.hasTargets()) {
        throw UsageError("--local off searches nothing without --remote, --targets or --sweep");
    }
}

std::string DiscoveryOptions::parameterText(const ResolvedNames& addresses) const {
    if (raw_) return rawText_;
    const bool sweeping = targets_.hasSweeps();
    // A sweep asks hosts one by one; the computer's own subnets join it only when asked for.
    const bool local = local_ && (!sweeping || localGiven_);
    const std::string remote = targets_.remoteSubnets(addresses, unicast_);
    if (!local && remote.empty() && !sweeping) {
        throw UsageError("the exclusions leave nothing to search: every target given is left out");
    }
    std::string text = makeElement("LocalSubnets", local ? "1" : "0");
    if (!remote.empty()) text += makeElement("RemoteSubnets", remote);
    // The ranges themselves: the plug-in makes their hosts as it searches them, so the text
    // stays as short as the command line whatever the ranges hold.
    if (sweeping) text += makeElement("SWEEP", targets_.sweepValue());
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
        // Period 3 over 17 characters tests the indexes 2, 5, 8, 11 and 14 and keeps 12
        // characters; period 5 over 14 tests 4 and 9 and also keeps 12.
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
    // The length picks the form. The separator at index 2 has to recur, so a mix of ':' and '-'
    // yields "" and fails the length test below, as any text of another length does.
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
        // Lower case gives every accepted form one spelling: "0004.00A1.12C3" and
        // "00-04-00-a1-12-c3" both become "000400a112c3".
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
        throw UsageError(option + " takes a dotted-decimal IPv4 address other than 0.0.0.0 and 255.255.255.255, not " +
                         errors::quoted(text));
    }
    return addressToText(address);
}

const char* const kDhcpConflict = "--dhcp cannot be combined with --address, --mask or --gateway";
const char* const kRawConflict = "--params cannot be combined with --dhcp, --address, --mask or --gateway";

}  // namespace

void ConfigureOptions::choose(Mode mode) {
    // The first settings option fixes the mode and later ones must agree with it. --address,
    // --mask and --gateway share Mode::Static, so they combine freely, and a repeated option
    // replaces its earlier value.
    if (mode_ == Mode::None || mode_ == mode) {
        mode_ = mode;
        return;
    }
    if (mode == Mode::Raw || mode_ == Mode::Raw) throw UsageError(kRawConflict);
    throw UsageError(kDhcpConflict);
}

void ConfigureOptions::setMac(const std::string& text) {
    if (!macAddress::parse(text, mac_)) {
        throw UsageError(std::string("--mac takes a MAC address: ") + macAddress::kForms + ", not " +
                         errors::quoted(text));
    }
}

void ConfigureOptions::setPort(const std::string& text) {
    const bool valid = text.size() == 1 && static_cast<unsigned char>(text[0]) > 0x20 &&
                       static_cast<unsigned char>(text[0]) != 0x7f && text[0] != '<' && text[0] != '>';
    if (!valid) {
        throw UsageError("--port takes the one-character port name of a record (1, 2, ...), not " +
                         errors::quoted(text));
    }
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
        throw UsageError("--mask takes a contiguous dotted mask or a prefix length from 1 to 31, not " +
                         errors::quoted(text));
    }
    mask_ = addressToText(mask);
}

void ConfigureOptions::setGateway(const std::string& text) {
    choose(Mode::Static);
    // hostAddress would refuse an empty text too, but its message would not tell the user how to
    // keep the present gateway.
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

const char* const kRegisterExclusive = "--params cannot be combined with --remote or --targets";
const char* const kRegisterActions =
    "--add, --remove, --show and --clear exclude each other and --remote, --targets and --params";

}  // namespace

void RegisterOptions::choose(RegisterAction action, bool raw) {
    const bool single = action == RegisterAction::Add || action == RegisterAction::Remove;
    if (chosen_ && (action != action_ || single)) throw UsageError(kRegisterActions);
    if (chosen_ && raw != raw_) throw UsageError(kRegisterExclusive);
    chosen_ = true;
    action_ = action;
    raw_ = raw;
}

void RegisterOptions::addRemote(const std::string& subnet) {
    choose(RegisterAction::Store, false);
    addRemoteTarget(targets_, subnet, "--remote");
}

void RegisterOptions::addTargets(const std::string& name, const std::string& content) {
    choose(RegisterAction::Store, false);
    targets_.addFile(name, content);
}

void RegisterOptions::setParameters(const std::string& text) {
    choose(RegisterAction::Store, true);
    rawText_ = text;
}

void RegisterOptions::setAdd(const std::string& target) {
    choose(RegisterAction::Add, false);
    addRemoteTarget(targets_, target, "--add");
}

void RegisterOptions::setRemove(const std::string& target) {
    choose(RegisterAction::Remove, false);
    addRemoteTarget(targets_, target, "--remove");
}

void RegisterOptions::setShow() { choose(RegisterAction::Show, false); }

void RegisterOptions::setClear() { choose(RegisterAction::Clear, false); }

void RegisterOptions::check() const {
    if (!chosen_) throw UsageError("register needs --remote SUBNET, --targets FILE, --params TEXT, --add, --remove, "
                                   "--show or --clear");
    if (action_ != RegisterAction::Store || raw_) return;
    if (!targets_.hasTargets()) {
        throw UsageError("register needs a subnet or host beside the sweep lines: the plug-in stores a search only "
                         "with a RemoteSubnets entry");
    }
    if (targets_.hasSweeps()) {
        // The bound of RegisterRemoteSubnets itself, by its own reader.
        SweepRanges ranges;
        if (!readSweep(makeElement("SWEEP", targets_.sweepValue()), kMostStoredSweepHosts, ranges)) {
            std::uint64_t held = 0;
            std::uint64_t searched = 0;
            countSweeps(targets_, held, searched);
            throw UsageError("the sweeps hold " + std::to_string(held) + " hosts, more than " +
                             std::to_string(kMostStoredSweepHosts) +
                             " (a /16), the most that the plug-in stores for the service's searches");
        }
    }
}

std::string RegisterOptions::parameterText(const ResolvedNames& addresses) const {
    if (action_ != RegisterAction::Store) return std::string();
    if (raw_) return rawText_;
    const std::string remote = targets_.remoteSubnets(addresses, false);
    if (remote.empty()) throw UsageError("the exclusions leave no subnet or host to store");
    std::string text = makeElement("RemoteSubnets", remote);
    if (targets_.hasSweeps()) text += makeElement("SWEEP", targets_.sweepValue());
    return text;
}

std::string RegisterOptions::changedEntry(const ResolvedNames& addresses) const {
    if (action_ != RegisterAction::Add && action_ != RegisterAction::Remove) return std::string();
    return targets_.remoteSubnets(addresses, false);
}

// --- the stored search ---

namespace {

// Where the plug-in aims one RemoteSubnets entry ("ADDR:MASK;"), read as its Discover reads it.
struct Aim {
    std::uint32_t target = 0;
    std::uint32_t mask = 0;
    bool operator==(const Aim& other) const { return target == other.target && mask == other.mask; }
};

bool aimOf(const std::string& entry, bool unicast, Aim& aim) {
    if (entry.empty() || entry.back() != ';') return false;  // text after the last ";" is no entry
    SubnetTable table;
    addRemoteSubnets(table, entry, unicast);
    return table.entryFrom(0, aim.target, aim.mask);
}

// The entries of a RemoteSubnets value, each with its ";"; text after the last ";", which the
// plug-in ignores, is the last piece, kept as it is.
std::vector<std::string> entriesOf(const std::string& value) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < value.size()) {
        const std::size_t end = value.find(';', start);
        const std::size_t stop = end == std::string::npos ? value.size() : end + 1;
        entries.push_back(value.substr(start, stop - start));
        start = stop;
    }
    return entries;
}

// The RemoteSubnets value of `text` split into the entries aimed as `entry` is and the others,
// the stored search's own UNICAST deciding where each aims. False when `text` has no such element.
bool splitBy(const std::string& text, const std::string& entry, std::string& same, std::string& others) {
    std::string value;
    if (!getTagValue(text, "RemoteSubnets", value)) return false;
    const bool unicast = readDiscoveryParameters(text).unicast;
    Aim wanted;
    aimOf(entry, unicast, wanted);
    for (const std::string& stored : entriesOf(value)) {
        Aim aim;
        (aimOf(stored, unicast, aim) && aim == wanted ? same : others) += stored;
    }
    return true;
}

// `text` with the value of its RemoteSubnets element replaced by `value`.
void replaceRemoteSubnets(std::string& text, const std::string& value) {
    const TagPair tags = makeTagPair("RemoteSubnets");
    const std::size_t open = text.find(tags.opening) + tags.opening.size();
    const std::size_t close = text.find(tags.closing);
    text = text.substr(0, open) + value + text.substr(std::max(open, close));
}

}  // namespace

namespace storedSearch {

std::string givenText(const std::string& stored) {
    const std::string added = makeElement("LocalSubnets", "1");
    return stored.compare(0, added.size(), added) == 0 ? stored.substr(added.size()) : stored;
}

bool addEntry(std::string& text, const std::string& entry) {
    std::string same;
    std::string others;
    if (!splitBy(text, entry, same, others)) {
        text += makeElement("RemoteSubnets", entry);
        return true;
    }
    if (!same.empty()) return false;
    std::string value;
    getTagValue(text, "RemoteSubnets", value);
    // Text after the last ";" is no entry: the new one goes before it, where the plug-in reads it.
    const std::size_t last = value.rfind(';');
    value.insert(last == std::string::npos ? 0 : last + 1, entry);
    replaceRemoteSubnets(text, value);
    return true;
}

bool removeEntry(std::string& text, const std::string& entry) {
    std::string same;
    std::string others;
    if (!splitBy(text, entry, same, others) || same.empty()) return false;
    replaceRemoteSubnets(text, others);
    return true;
}

std::size_t entryCount(const std::string& text) {
    std::string value;
    getTagValue(text, "RemoteSubnets", value);
    return static_cast<std::size_t>(std::count(value.begin(), value.end(), ';'));
}

}  // namespace storedSearch

// --- watch ---

void WatchOptions::setGone(const std::string& rounds) {
    goneAfter_ = number(rounds, 1, 1000000, "--gone", "a number of rounds");
}

void WatchOptions::setInterval(const std::string& milliseconds) {
    // Zero is a valid pause, unlike a zero --timeout: the rounds then follow each other without
    // waiting.
    intervalMs_ = number(milliseconds, 0, 2147483647u, "--interval", "a number of milliseconds");
}

void WatchOptions::setRounds(const std::string& rounds) {
    // Zero is refused because a round count of 0 stands for running until stopped, which the user
    // gets by leaving --rounds out.
    rounds_ = number(rounds, 1, 2147483647u, "--rounds", "a number of rounds");
}

// --- filter ---

void FilterText::add(const std::string& pair) {
    const std::size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw UsageError("a filter is TAG=VALUE, not " + errors::quoted(pair));
    }
    const std::string tag = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    if (tag.find_first_of("<>") != std::string::npos) {
        throw UsageError("a filter tag cannot hold '<' or '>': " + errors::quoted(tag));
    }
    const std::string closing = makeTagPair(tag).closing;
    if (value.find(closing) != std::string::npos) {
        throw UsageError("the value of " + errors::shown(tag) + " cannot hold " + errors::shown(closing));
    }
    if (std::find(tags_.begin(), tags_.end(), tag) != tags_.end()) {
        throw UsageError("the filter names " + errors::shown(tag) + " twice");
    }
    std::string wanted = value;
    if (tag == "MACUAA" && !value.empty() && !macAddress::parse(value, wanted)) {
        throw UsageError(std::string("MACUAA takes a MAC address: ") + macAddress::kForms + ", not " +
                         errors::quoted(value));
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
        if (name.empty()) {
            throw UsageError("--columns takes tag names separated by commas, not " + errors::quoted(text));
        }
        if (std::find(columns.begin(), columns.end(), name) != columns.end()) {
            throw UsageError("--columns names " + errors::shown(name) + " twice");
        }
        columns.push_back(name);
        if (comma == std::string::npos) return columns;
        start = comma + 1;
    }
}
