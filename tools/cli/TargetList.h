#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The addresses of host names, as ResolveHostName of the loaded plug-in gave them.
using ResolvedNames = std::map<std::string, std::uint32_t>;

// A host name among the targets and where it was given ("--remote", "printers.txt:12"), for
// the message when it does not resolve.
struct HostName {
    std::string name;
    std::string where;
};

// The targets of a search as an administrator names them, turned into the RemoteSubnets and
// SWEEP values of the plug-in's parameter text:
//
// - targets, each searched by one query: ADDR/MASK or ADDR:MASK (the mask dotted or a prefix
//   length 1 to 32; the plug-in sends to the subnet's broadcast address, or with UNICAST to
//   the address itself), ADDR alone or a host name (one host, mask 255.255.255.255). A host name
//   is kept as it is and given its address by the plug-in once it is loaded (names());
// - ranges swept host by host (SWEEP entries): ADDR/MASK or ADDR:MASK (every host of the block,
//   as the entry NETWORK/PREFIX), A.B.C.D-E (the last part of the first address up to E) or
//   A.B.C.D-W.X.Y.Z, a range optionally followed by /N or :MASK, the mask of its records
//   (without it the plug-in takes the smallest block that holds the range);
// - addresses left out (SWEEP entries after "!"): ADDR, a range A.B.C.D-E or A.B.C.D-W.X.Y.Z, or a
//   block ADDR/MASK or ADDR:MASK (the whole block, its network and broadcast addresses too).
//   The plug-in leaves them out of every range; a target whose query would reach only
//   left-out addresses is left out too, and one that would reach some of them (a subnet asked
//   at its broadcast address, which every host of it hears) is refused.
//
// Addresses are strict dotted decimal (ipv4::parseAddress). Every add returns false for a text
// that is none of its forms, and then changes nothing. The values grow with the entries given,
// never with the hosts they hold.
class TargetList {
public:
    bool addTarget(const std::string& text, const std::string& where);
    bool addSweep(const std::string& range);
    bool addExclusion(const std::string& text);
    // The lines of a targets file `name` whose bytes are `content`: one entry a line, a target,
    // "sweep RANGE" or "exclude ADDR|RANGE|BLOCK"; blanks around it, empty lines and everything
    // from "#" to the end of a line are ignored (and a UTF-8 byte order mark at the start). A
    // wrong line throws UsageError naming it as NAME:LINE.
    void addFile(const std::string& name, const std::string& content);

    // The forms of each kind, for messages.
    static const char* const kTargetForms;
    static const char* const kRangeForms;
    static const char* const kExclusionForms;

    bool hasTargets() const { return !targets_.empty(); }
    bool hasSweeps() const { return !sweeps_.empty(); }
    // The host names among the targets, each once, in the order first given.
    const std::vector<HostName>& names() const { return names_; }

    // The SWEEP value: the ranges in the order given, then each exclusion after "!", every
    // entry followed by ";"; empty without a range.
    std::string sweepValue() const;
    // The RemoteSubnets value: each target that is left in as ADDR:MASK followed by ";", a host
    // name with its address from `addresses`. `unicast`: the plug-in asks each target's own
    // address rather than its broadcast address. Throws UsageError for a target that an
    // exclusion cuts into and for a name missing from `addresses`.
    std::string remoteSubnets(const ResolvedNames& addresses, bool unicast) const;

private:
    struct Target {
        std::string text;   // as given, for messages
        std::string where;
        std::string name;   // empty: `address` holds the address
        std::uint32_t address;
        std::uint32_t mask;
    };

    std::vector<Target> targets_;
    std::vector<HostName> names_;
    std::string sweeps_;          // the ranges, "ENTRY;" each
    std::string exclusions_;      // "!ENTRY;" each
    std::string excludedSpans_;   // each exclusion as "FIRST-LAST;", every address it leaves out
};
