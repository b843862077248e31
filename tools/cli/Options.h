#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TargetList.h"

// The option values of the command line turned into the parameter texts of the plug-in's
// exports, and the address text they take. Every setter throws UsageError for a bad value or
// a conflict; whether an option may be repeated is the command line's business.

// Strict dotted-decimal IPv4 text for the command line, read as the plug-in reads the ranges of
// a sweep (readDottedQuad of text/NumberText.h) and written back with its addressToText.
// Addresses are host-order numbers; false leaves the out-parameter unchanged.
namespace ipv4 {

// Four decimal parts of 1 to 3 digits, each 0 to 255, and nothing else. Leading zeros are
// read as decimal (the program writes the address back without them).
bool parseAddress(const std::string& text, std::uint32_t& address);
// A dotted mask whose one bits are contiguous from the top, or a prefix length 1 to 32.
// The empty mask (0.0.0.0 or /0) is refused: it would aim at the limited broadcast address.
bool parseMask(const std::string& text, std::uint32_t& mask);

}  // namespace ipv4

// MAC address text as an administrator types it, turned into the MACUAA form that records
// carry: twelve lower-case hexadecimal digits.
namespace macAddress {

// Twelve hexadecimal digits of either case, bare (000400a1a001), as six pairs joined by ":" or
// "-" (00:04:00:a1:a0:01), or as three groups of four joined by "." (0004.00a1.a001); one
// separator throughout. False for anything else.
bool parse(const std::string& text, std::string& macuaa);
// The forms above, for messages.
extern const char* const kForms;

}  // namespace macAddress

// The discovery options, turned into Discover's parameter text.
//
// Without options the text is <LocalSubnets>1</LocalSubnets>: the computer's own subnets.
// --local off writes 0 there; --remote entries go into RemoteSubnets, each as ADDR:MASK
// followed by ";"; --timeout and --unicast add TIMEOUT and UNICAST. QUERIES (when more than one
// query a pass), RATE and PARALLEL come last: 64 passes at a time unless --parallel says
// otherwise (1,024 for a sweep), and no PARALLEL element at all for --parallel 1, so that with
// --queries 1 the text is then the one the service itself sends for a sequential run. --params
// gives the whole text instead and excludes the other options. --targets files add entries
// as --remote does, one target a line, "sweep RANGE" lines as --sweep does and "exclude ..."
// lines as --exclude does (see TargetList for every form).
//
// A target may be a host name: it is searched as its one host, at the address that the
// plug-in's ResolveHostName gives it once the plug-in is loaded (names(), then
// parameterText with the addresses).
//
// A sweep (--sweep RANGE) searches every host of RANGE by a unicast query: the ranges go into
// a SWEEP element as entries whose hosts the plug-in makes as it searches them, so that the text
// does not grow with the ranges; --exclude adds the addresses it leaves out ("!" entries). Every
// record's SUBNETADDRESS is the host's subnet by the range's mask and its BROADCASTADDRESS the
// host itself: the one way through routers that stop directed broadcasts. Subnets and hosts
// beside a sweep are searched as they always are (a subnet at its broadcast address). A sweep
// implies --local off unless --local on is given. Its queries are paced at --rate a second
// (2,000 unless given); more than 65,534 hosts searched (larger than a /16) need --allow-large,
// and ranges of more than 16,777,216 hosts together before the exclusions (a /8) are refused,
// as the plug-in refuses them. Hosts are counted by the plug-in's own reader of SWEEP.
//
// A search of nothing is refused (check): --local off without any target or range, or a
// --params text that is not empty and that the plug-in's reader finds no local subnets (a
// LocalSubnets value of exactly 1), no RemoteSubnets entry (a ";") and no SWEEP host in. The
// plug-in would run no pass and answer an empty table, which reads as "no adapter found".
class DiscoveryOptions {
public:
    static constexpr unsigned kDefaultParallel = 64;
    static constexpr unsigned kSweepParallel = 1024;
    static constexpr unsigned kMaxParallel = 1024;  // the plug-in takes more as 1,024
    static constexpr unsigned kMaxQueries = 8;
    static constexpr unsigned kSweepRate = 2000;  // queries a second
    static constexpr std::uint32_t kLargestSweep = 65534;  // the hosts of a /16

    // The queries a pass sends unless --queries says otherwise: 2 for the program's own
    // searches, so that one lost datagram does not hide an adapter; 1 is the service's way.
    explicit DiscoveryOptions(unsigned defaultQueries = 1) : queries_(defaultQueries) {}

    void setTimeout(const std::string& milliseconds);  // 1 to 2147483647 (the plug-in reads it as an int)
    void setLocal(const std::string& onOff);           // "on" or "off"
    // ADDR/MASK, ADDR:MASK (the mask dotted or a prefix length 1 to 32), ADDR alone (one host,
    // mask 255.255.255.255), written dotted and without leading zeros, or a host name.
    void addRemote(const std::string& subnet);
    // The targets of a --targets file `name` whose bytes are `content` (TargetList::addFile);
    // a wrong line throws UsageError naming it as NAME:LINE.
    void addTargets(const std::string& name, const std::string& content);
    void setUnicast();
    void setParallel(const std::string& passes);       // 1 to 1024
    void setQueries(const std::string& count);         // 1 to 8
    void setRate(const std::string& perSecond);        // 1 to 1000000 queries a second
    // RANGE as ADDR/MASK, ADDR:MASK (a /31 has two hosts, a /32 one), A.B.C.D-E or
    // A.B.C.D-W.X.Y.Z, a range optionally with /N or :MASK for its records.
    void addSweep(const std::string& range);
    // ADDR, A.B.C.D-E, A.B.C.D-W.X.Y.Z or ADDR/MASK, left out of the sweeps and the targets.
    void addExclusion(const std::string& text);
    void allowLargeSweeps();
    void setParameters(const std::string& text);       // used as it is, even when empty

    // Throws UsageError when the options search nothing or sweep too many hosts.
    void check() const;
    // The host names among the targets, to be resolved before parameterText.
    const std::vector<HostName>& names() const { return targets_.names(); }
    // The text, the names given their addresses from `addresses`. Throws UsageError for a
    // target that an exclusion cuts into, and when the exclusions leave nothing to search.
    std::string parameterText(const ResolvedNames& addresses = ResolvedNames()) const;

private:
    void composing();

    bool raw_ = false;
    bool composed_ = false;
    std::string rawText_;
    std::string timeout_;
    bool local_ = true;
    bool localGiven_ = false;
    TargetList targets_;
    bool unicast_ = false;
    unsigned parallel_ = kDefaultParallel;
    bool parallelGiven_ = false;
    unsigned queries_;
    unsigned rate_ = 0;
    bool allowLarge_ = false;
};

// The configure options: the adapter (--mac, --port) and its new settings, turned into
// Configure's parameter text.
//
// --dhcp gives <IPADDRSOURCE>1</IPADDRSOURCE>. --address, --mask and --gateway give a static
// configuration: <IPADDRSOURCE>0</IPADDRSOURCE> (so that a record reporting DHCP does not turn
// the request into a DHCP one) and the elements given, in the order IPADDRESS, IPNETMASK,
// IPGATEWAY; a setting left out keeps the adapter's current value, which the plug-in takes
// from its record. --params gives the whole text instead. The three ways exclude each other.
class ConfigureOptions {
public:
    // A MAC address in the forms of macAddress::parse; kept as the MACUAA form.
    void setMac(const std::string& text);
    // An ADAPTERPORT value: one character, not a blank, control byte, "<" or ">".
    void setPort(const std::string& text);
    void setDhcp();
    // Strict dotted decimal, not 0.0.0.0 or 255.255.255.255 (the plug-in refuses both).
    void setAddress(const std::string& text);
    // A contiguous dotted mask or a prefix length, 1 to 31 bits.
    void setMask(const std::string& text);
    // As an address. An empty gateway is refused: the plug-in answers it with 487, so it
    // cannot clear a gateway.
    void setGateway(const std::string& text);
    void setParameters(const std::string& text);  // used as it is, even when empty

    // Throws UsageError when --mac or every setting is missing.
    void check() const;
    const std::string& mac() const { return mac_; }
    const std::string& port() const { return port_; }
    std::string parameterText() const;

private:
    enum class Mode { None, Dhcp, Static, Raw };
    void choose(Mode mode);

    Mode mode_ = Mode::None;
    std::string mac_;
    std::string port_;
    std::string address_;
    std::string mask_;
    std::string gateway_;
    std::string rawText_;
};

// What register does: store a search (RegisterRemoteSubnets), add one target to the stored
// search or remove one from it, show the stored one, or remove it.
enum class RegisterAction { Store, Add, Remove, Show, Clear };

// The register options, turned into RegisterRemoteSubnets' parameter text: --remote entries and
// the lines of --targets files (as discover reads them: host names, sweep and exclude lines
// too) into <RemoteSubnets>...</RemoteSubnets> and <SWEEP>...</SWEEP>, or --params as the whole
// text. The plug-in stores the text after <LocalSubnets>1</LocalSubnets> as the service's
// search, and refuses one without a RemoteSubnets entry and one whose ranges hold more than
// 65,536 hosts (a /16) before the exclusions: both are usage errors here. --add and --remove
// name one target (as --remote does) to add to or remove from the stored search, whose other
// entries and elements stay as they are (see StoredSearch). --show and --clear read or remove
// the stored search. The actions exclude each other; --remote and --targets may be repeated and
// combine.
class RegisterOptions {
public:
    void addRemote(const std::string& subnet);
    void addTargets(const std::string& name, const std::string& content);
    void setParameters(const std::string& text);  // used as it is, even without RemoteSubnets
    void setAdd(const std::string& target);
    void setRemove(const std::string& target);
    void setShow();
    void setClear();

    RegisterAction action() const { return action_; }
    // Throws UsageError when nothing was given, or the text would be refused.
    void check() const;
    const std::vector<HostName>& names() const { return targets_.names(); }
    // The text to store (for Store; "" for the others), the names given their addresses.
    std::string parameterText(const ResolvedNames& addresses = ResolvedNames()) const;
    // The RemoteSubnets entry of the one target of --add or --remove, "ADDR:MASK;".
    std::string changedEntry(const ResolvedNames& addresses = ResolvedNames()) const;

private:
    void choose(RegisterAction action, bool raw);

    RegisterAction action_ = RegisterAction::Store;
    bool chosen_ = false;
    bool raw_ = false;
    std::string rawText_;
    TargetList targets_;
};

// The service's stored search (the value Search, as RegisterRemoteSubnets wrote it: the
// plug-in's <LocalSubnets>1</LocalSubnets>, then the text it was given) and the texts that
// change one of its RemoteSubnets entries. Entries are compared as the plug-in reads them: two
// entries are the same target when the plug-in aims both at one address with one mask (with
// the stored text's own UNICAST), so 10.1.2.7:255.255.255.0 and 10.1.2.0:255.255.255.0 are one
// subnet. Every other element and entry, and their order, is kept.
namespace storedSearch {

// The text that was given to RegisterRemoteSubnets: `stored` without the plug-in's leading
// <LocalSubnets>1</LocalSubnets>.
std::string givenText(const std::string& stored);
// `text` with `entry` ("ADDR:MASK;") after its RemoteSubnets entries (a RemoteSubnets element
// added when it has none). False, `text` unchanged, when it holds that target already.
bool addEntry(std::string& text, const std::string& entry);
// `text` without the RemoteSubnets entries that are `entry`'s target. False, `text` unchanged,
// when it holds none.
bool removeEntry(std::string& text, const std::string& entry);
// The RemoteSubnets entries of `text` (each with its ";"), for messages.
std::size_t entryCount(const std::string& text);

}  // namespace storedSearch

// The options of watch besides the discovery options: when an adapter port counts as gone,
// the pause between rounds and, for scripts, a number of rounds after which it ends by itself.
class WatchOptions {
public:
    void setGone(const std::string& rounds);           // 1 to 1000000 rounds without an answer
    void setInterval(const std::string& milliseconds); // 0 to 2147483647
    void setRounds(const std::string& rounds);         // 1 to 2147483647

    unsigned goneAfter() const { return goneAfter_; }
    std::uint32_t intervalMs() const { return intervalMs_; }
    std::uint32_t rounds() const { return rounds_; }  // 0: until stopped

private:
    unsigned goneAfter_ = 2;  // one lost answer does not make a port flap
    std::uint32_t intervalMs_ = 0;
    std::uint32_t rounds_ = 0;
};

// Enumerate's filter text built from TAG=VALUE operands: one element per pair, in the order
// given. A record matches when it has every value (tags are case-sensitive, values compared
// byte for byte; an empty value also matches a record without the tag). No pairs: the empty
// filter, which selects every record. A MACUAA value is a MAC address in any form of
// macAddress::parse, written as the records carry it.
class FilterText {
public:
    // Throws UsageError for a pair without "=", an empty tag, a tag holding "<" or ">", a value
    // holding the pair's own closing tag, and a tag given twice (the plug-in would compare the
    // first value only), and a MACUAA value that is no MAC address.
    void add(const std::string& pair);
    const std::string& text() const { return text_; }

private:
    std::vector<std::string> tags_;
    std::string text_;
};

// The --columns list: tag names separated by commas, in the order of the columns (a name is
// compared byte for byte, as a filter's tag is). Throws UsageError for an empty name and for a
// name given twice.
std::vector<std::string> columnList(const std::string& text);
