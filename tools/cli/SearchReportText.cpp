#include "SearchReportText.h"

#include <utility>

#include "Output.h"
#include "RecordFields.h"

namespace {

using Failures = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

// A decimal number of at most 20 digits that fits 64 bits.
bool decimal(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (result > (UINT64_MAX - digit) / 10) return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

// Four decimal parts 0 to 255 joined by ".".
bool dotted(const std::string& text, std::uint32_t& address) {
    std::uint32_t result = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = part < 3 ? text.find('.', start) : text.size();
        std::uint64_t value = 0;
        if (end == std::string::npos || end - start > 3 || !decimal(text.substr(start, end - start), value) ||
            value > 255) {
            return false;
        }
        result = result << 8 | static_cast<std::uint32_t>(value);
        start = end + 1;
    }
    address = result;
    return true;
}

std::string dottedText(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

// A count of the report; 0 for anything else (the report writes no other form).
std::uint64_t count(const RecordFields& fields, const char* name) {
    std::uint64_t value = 0;
    return decimal(fields.value(name), value) ? value : 0;
}

// SENDERRORS: CODE:COUNT; ... Entries that are not of that form are skipped.
Failures failuresOf(const RecordFields& fields) {
    Failures failures;
    const std::string text = fields.value("SENDERRORS");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = entry.find(':');
        std::uint64_t code = 0;
        std::uint64_t times = 0;
        if (colon == std::string::npos || !decimal(entry.substr(0, colon), code) || code > UINT32_MAX ||
            !decimal(entry.substr(colon + 1), times) || times == 0) {
            continue;
        }
        failures.emplace_back(static_cast<std::uint32_t>(code), times);
    }
    return failures;
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A dotted address as the report writes it; anything else is shown escaped.
std::string shown(const RecordFields& fields, const char* name) { return output::displayText(fields.value(name)); }

// "/N" for a contiguous mask, else the mask as it is.
std::string maskText(const std::string& text) {
    std::uint32_t mask = 0;
    if (!dotted(text, mask)) return output::displayText(text);
    const std::uint32_t hosts = ~mask;
    if ((hosts & (hosts + 1)) != 0) return text;
    int bits = 0;
    for (std::uint32_t m = mask; m != 0; m <<= 1) ++bits;
    return "/" + std::to_string(bits);
}

// "10.1.2.0/24": the subnet that a target lies in, by its mask.
std::string subnetText(const std::string& target, const std::string& mask) {
    std::uint32_t address = 0;
    std::uint32_t netmask = 0;
    if (!dotted(target, address) || !dotted(mask, netmask)) return output::displayText(target);
    return dottedText(address & netmask) + maskText(mask);
}

std::string errorText(std::uint32_t code, const searchReport::SystemText& systemText) {
    const std::string text = systemText ? systemText(code) : std::string();
    return "error " + std::to_string(code) + (text.empty() ? "" : " (" + text + ")");
}

// "2 queries, 2 failed with error 10051 (TEXT)": the queries and their failures by code.
std::string queriesText(const RecordFields& fields, const searchReport::SystemText& systemText) {
    const std::uint64_t queries = count(fields, "QUERIES");
    const std::uint64_t failed = count(fields, "FAILEDSENDS");
    std::string text = plural(queries, "query", "queries");
    if (failed == 0) return text;
    text += ", " + std::to_string(failed) + " failed";
    const Failures failures = failuresOf(fields);
    std::uint64_t named = 0;
    std::string byCode;
    for (const auto& failure : failures) {
        named += failure.second;
        if (!byCode.empty()) byCode += ", ";
        byCode += (failures.size() == 1 && failure.second == failed ? std::string() : std::to_string(failure.second) + " ") +
                  "with " + errorText(failure.first, systemText);
    }
    if (named < failed) byCode += (byCode.empty() ? "" : ", ") + std::to_string(failed - named) + " with other codes";
    return text + (failures.size() == 1 && failures.front().second == failed ? " " : ": ") + byCode;
}

// What came back and what was left out: ", 3 replies kept, 3 adapter ports; left out: ...".
std::string outcomeText(const RecordFields& fields) {
    const std::uint64_t replies = count(fields, "REPLIES");
    const std::uint64_t records = count(fields, "RECORDS");
    std::string text = replies == 0 ? ", no reply" : ", " + plural(replies, "reply kept", "replies kept");
    if (replies != 0 || records != 0) text += ", " + plural(records, "adapter port", "adapter ports");
    const struct {
        const char* name;
        const char* one;
        const char* many;
    } reasons[] = {
        {"JUNK", "datagram with no answer for either service", "datagrams with no answer for either service"},
        {"OVERSHARE", "datagram over its sender's share", "datagrams over their sender's share"},
        {"DISPLACED", "datagram given up for a sender that held less", "datagrams given up for a sender that held less"},
        {"OVERADAPTERS", "adapter port over the adapters of one sending address",
         "adapter ports over the adapters of one sending address"},
    };
    std::string leftOut;
    for (const auto& reason : reasons) {
        const std::uint64_t n = count(fields, reason.name);
        if (n == 0) continue;
        leftOut += (leftOut.empty() ? "" : ", ") + plural(n, reason.one, reason.many);
    }
    return leftOut.empty() ? text : text + "; left out: " + leftOut;
}

std::string unopenedText(const RecordFields& fields) {
    const std::uint64_t unopened = count(fields, "UNOPENED");
    if (unopened == 0) return std::string();
    return ", " + std::to_string(unopened) + (unopened == 1 ? " pass" : " passes") +
           " could not open (no socket or thread left)";
}

std::string entryLine(const RecordFields& fields, const searchReport::SystemText& systemText) {
    const std::string kind = fields.value("KIND");
    const std::uint64_t passes = count(fields, "PASSES");
    std::string line = "  ";
    if (kind == "subnet") {
        line += "subnet " + subnetText(fields.value("TARGET"), fields.value("NETMASK")) + " (to " +
                shown(fields, "TARGET") + "): ";
    } else if (kind == "host") {
        const std::string mask = maskText(fields.value("NETMASK"));
        line += "host " + shown(fields, "TARGET") + (mask == "/32" ? std::string() : " (" + mask + ")") + ": ";
    } else if (kind == "range") {
        line += "sweep entry " + shown(fields, "RANGE") + ", " + shown(fields, "FIRST") + " to " +
                shown(fields, "LAST") + " (" + maskText(fields.value("NETMASK")) + "): " +
                plural(passes, "host", "hosts") + ", ";
    } else if (kind == "rest") {
        line += plural(passes, "more pass", "more passes") + ", " + shown(fields, "FIRST") + " to " +
                shown(fields, "LAST") + ", together: ";
    } else {
        return std::string();
    }
    return line + queriesText(fields, systemText) + unopenedText(fields) + outcomeText(fields) + "\n";
}

}  // namespace

namespace searchReport {

Totals totalsOf(const std::vector<std::string>& texts) {
    Totals totals;
    if (texts.empty()) return totals;
    const RecordFields search = RecordFields::parse(texts.front());
    if (search.value("KIND") != "search") return totals;
    totals.queries = count(search, "QUERIES");
    totals.failedSends = count(search, "FAILEDSENDS");
    totals.failures = failuresOf(search);
    return totals;
}

std::string lines(const std::vector<std::string>& texts, const SystemText& systemText) {
    if (texts.empty()) return std::string();
    const RecordFields search = RecordFields::parse(texts.front());
    if (search.value("KIND") != "search") return std::string();
    const std::uint64_t passes = count(search, "PASSES");
    std::string text = "search: ";
    const std::uint64_t result = count(search, "RESULT");
    if (result != 0) text += "refused with " + errorText(static_cast<std::uint32_t>(result), systemText) + ", ";
    text += plural(passes, "pass", "passes") + " of " + shown(search, "TIMEOUT") + " ms, " +
            queriesText(search, systemText) + unopenedText(search) + outcomeText(search) + "\n";
    for (std::size_t at = 1; at < texts.size(); ++at) text += entryLine(RecordFields::parse(texts[at]), systemText);
    const std::uint64_t unasked = count(search, "UNASKED");
    if (unasked != 0) {
        text += "  " + plural(unasked, "datagram", "datagrams") + " from addresses that no pass asked\n";
    }
    return text;
}

std::string failedSendsLine(const Totals& totals, const SystemText& systemText) {
    if (totals.failedSends == 0) return std::string();
    std::string line = "cvnt: " + std::to_string(totals.failedSends) + " of " + std::to_string(totals.queries) +
                       (totals.queries == 1 ? " query" : " queries") + " could not be sent";
    if (totals.failures.empty()) return line + "\n";
    // The commonest code, the lowest of equals.
    auto commonest = totals.failures.front();
    for (const auto& failure : totals.failures) {
        if (failure.second > commonest.second) commonest = failure;
    }
    const std::string text = systemText ? systemText(commonest.first) : std::string();
    line += ": error " + std::to_string(commonest.first) + (text.empty() ? "" : ": " + text);
    const std::uint64_t others = totals.failedSends - commonest.second;
    if (others != 0) line += " (" + std::to_string(commonest.second) + " of them; " + std::to_string(others) + " with other codes)";
    return line + "\n";
}

}  // namespace searchReport
