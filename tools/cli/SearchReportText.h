#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The plug-in's report of its last search (the texts of its ReportLastSearch export: one for the
// search, then one for each pass, SWEEP range or the rest, see src/discovery/SearchReport.h)
// made readable for standard error. Only the report's own elements are read, each a decimal
// count, a code or a dotted address; a text of another kind is left out.
namespace searchReport {

// The system's text for a Win32 code, on one line ("" when it has none).
using SystemText = std::function<std::string(std::uint32_t code)>;

// What the report's first text counts of the search.
struct Totals {
    std::uint64_t queries = 0;
    std::uint64_t failedSends = 0;
    // The failures by code as the report names them, in ascending order of the code.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> failures;
};

// The totals of the report's first text; all 0 for a report without one.
Totals totalsOf(const std::vector<std::string>& texts);

// --verbose: a line for the search, then one for each of its entries, indented:
//   search: 3 passes of 2000 ms, 6 queries sent (2 failed), 5 replies kept, 4 adapter ports
//     subnet 10.1.2.0/24 (to 10.1.2.255): 2 queries, 3 replies kept, 3 adapter ports
//     subnet 10.9.0.0/24 (to 10.9.0.255): 2 queries, 2 failed with error 10051 (TEXT), no reply
//     sweep entry 1, 10.1.4.1 to 10.1.7.254 (/22): 1022 hosts, 2044 queries, ...
// with what was left out and why where a count is not 0. "" for an empty report.
std::string lines(const std::vector<std::string>& texts, const SystemText& systemText);

// The one line for a search whose queries could not all be sent (no route, for example), with
// the system's text of the commonest code: "cvnt: 2 of 2 queries could not be sent: error
// 10051: TEXT"; "" when every query left.
std::string failedSendsLine(const Totals& totals, const SystemText& systemText);

}  // namespace searchReport
