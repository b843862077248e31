#include "Errors.h"

#include <cstddef>
#include <utility>

#include "ConsoleText.h"
#include "Output.h"
#include "ValueText.h"

#include "discovery/DiscoveryParameters.h"

namespace errors {

std::string failureLine(const std::string& what, std::uint32_t code, const std::string& systemText,
                        const std::string& subject) {
    std::string line = "cvnt: " + what + " failed with error " + std::to_string(code);
    std::vector<std::string> inserts;
    // An empty subject is left out rather than passed as an empty insert, so that systemMessage()
    // sees %1 as missing and tidies the blanks around it.
    if (!subject.empty()) inserts.push_back(subject);
    const std::string text = oneLine(systemMessage(systemText, inserts));
    if (!text.empty()) line += ": " + text;
    return line;
}

std::string oneLine(const std::string& text) {
    std::string line;
    bool inBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            inBreak = true;
            continue;
        }
        // The pending blank waits for the next character: two CR LF pairs between words give one
        // blank, and a break at the end gives none.
        if (inBreak) line += ' ';
        inBreak = false;
        line += c;
    }
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

namespace {

// The end of the longest start of `text` that holds at most `bytes` bytes and does not end
// inside a UTF-8 sequence (a sequence is at most four bytes long; in text that is not UTF-8
// the cut goes back no further than that).
std::size_t cutAt(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text.size();
    std::size_t end = bytes;
    while (end > 0 && bytes - end < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

std::string usageMessage(const std::string& message) {
    // Escaping makes no text shorter, so what lies beyond twice the bound cannot be kept anyway.
    const std::string line = consoleText::line(message.substr(0, cutAt(message, 2 * kLongestUsageMessage)));
    if (line.size() <= kLongestUsageMessage) return line;
    return line.substr(0, cutAt(line, kLongestUsageMessage - 3)) + "...";
}

namespace {

// The characters a usage error shows of a value, and the note on what it left out ("" when
// nothing). They are the first ones in the reading of the whole value (valueText): UTF-8 text by
// its code points, anything else byte by byte.
std::pair<std::string, std::string> shownParts(const std::string& value) {
    const bool utf8 = valueText::isUtf8(value);
    const std::size_t characters = utf8 ? valueText::length(value) : value.size();
    if (characters <= kShownCharacters) {
        return {output::displayText(value, consoleText::Destination::Console), std::string()};
    }
    std::size_t end = kShownCharacters;
    if (utf8) {
        std::size_t count = 0;
        for (end = 0; end < value.size(); ++end) {
            if ((static_cast<unsigned char>(value[end]) & 0xC0) != 0x80 && count++ == kShownCharacters) break;
        }
    }
    return {output::displayText(value.substr(0, end), consoleText::Destination::Console),
            "... (" + std::to_string(characters) + " characters, the first " + std::to_string(kShownCharacters) +
                " shown)"};
}

}  // namespace

std::string shown(const std::string& value) {
    const auto parts = shownParts(value);
    return parts.first + parts.second;
}

std::string quoted(const std::string& value) {
    // The note stands after the closing quote: the quotes hold only what the value holds.
    const auto parts = shownParts(value);
    return "'" + parts.first + "'" + parts.second;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A cut insert leaves blanks behind: runs of them become one, and none stays before a
// punctuation mark.
std::string tidyBlanks(const std::string& text) {
    std::string tidy;
    for (char c : text) {
        if (c == ' ' && !tidy.empty() && tidy.back() == ' ') continue;
        // Removing one blank is enough, because runs were already reduced to one: "Drive  failed
        // ." becomes "Drive failed."
        if ((c == '.' || c == ',' || c == ';' || c == ':') && !tidy.empty() && tidy.back() == ' ') tidy.pop_back();
        tidy += c;
    }
    return tidy;
}

}  // namespace

// Expects a template whose inserts are still unresolved; inserts[0] stands for %1. The result may
// still contain line breaks.
std::string systemMessage(const std::string& text, const std::vector<std::string>& inserts) {
    std::string message;
    bool cut = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        // A percent sign at the very end has nothing to introduce, so it is kept as text.
        if (c != '%' || index + 1 == text.size()) {
            message += c;
            continue;
        }
        const char next = text[++index];
        if (next == '0') break;  // %0 ends the message without a line break
        if (isDigit(next)) {
            std::size_t number = static_cast<std::size_t>(next - '0');
            // Takes at most two digits, so %123 is insert 12 followed by the character 3.
            if (index + 1 < text.size() && isDigit(text[index + 1])) number = number * 10 + (text[++index] - '0');
            // An optional printf format between exclamation marks: %1!s!, %2!lu!.
            if (index + 1 < text.size() && text[index + 1] == '!') {
                // The search starts behind the opening mark. Without a closing one the index stays
                // put, and the mark is copied as ordinary text.
                const std::size_t close = text.find('!', index + 2);
                if (close != std::string::npos) index = close;
            }
            // The number is at least 1 here, since a leading 0 ended the message above, so the
            // subtraction cannot wrap.
            if (number <= inserts.size()) {
                message += inserts[number - 1];
            } else {
                // With no insert, "The file %1 is in use." leaves two blanks in a row, which the
                // flag has tidied at the end.
                cut = true;
            }
            continue;
        }
        switch (next) {
            case 'n':
            case 'r': message += '\n'; break;
            case 't':
            case 'b': message += ' '; break;
            default: message += next; break;  // %%, %., %! and anything else: the character
        }
    }
    // A message with no missing insert keeps its spacing exactly as the system wrote it.
    return cut ? tidyBlanks(message) : message;
}

namespace {

struct Explanation {
    std::uint32_t code;
    const char* text;
};

const Explanation kConfigure[] = {
    {487, "an address is invalid: IPADDRESS, IPNETMASK or IPGATEWAY of the new settings, or of the adapter's "
          "record where the settings keep it (an adapter without a gateway needs --gateway), or the new address "
          "is the network or the broadcast address of its subnet; nothing was sent"},
    {1227, "the new address answered an ICMP echo request (ping) from this computer: another host uses it; "
           "nothing was sent"},
    {1167, "the plug-in did not find the adapter before the change; nothing was sent"},
    {1325, "the adapter refused the change"},
    {1117, "the adapter reported that the change failed"},
    {1460, "the adapter did not reply to the configuration packet within 4 seconds"},
};

const Explanation kRegister[] = {
    {87, "the text holds no non-empty RemoteSubnets value; nothing was stored"},
    {126, "the search was stored, but the service's client library cvntpcmc.dll is not beside the plug-in, so the "
          "service was not asked to run it"},
    {5, "storing the search under HKEY_LOCAL_MACHINE needs administrator rights: run cvnt register in an elevated "
        "prompt (Run as administrator)"},
};

template <std::size_t N>
std::string find(const Explanation (&table)[N], std::uint32_t code) {
    // The first match wins, so a code should stand only once in a table; a code that is not listed
    // gives an empty string.
    for (const Explanation& entry : table) {
        if (entry.code == code) return entry.text;
    }
    return std::string();
}

}  // namespace

std::string configureExplanation(std::uint32_t code) { return find(kConfigure, code); }

std::string registerExplanation(std::uint32_t code) { return find(kRegister, code); }

namespace {

constexpr std::uint32_t kFirewallWindowMs = 3000;  // Windows Firewall's window for answers to a broadcast

}  // namespace

std::uint64_t searchTimeoutMs(const std::string& parameters) {
    const DiscoveryParameters read = readDiscoveryParameters(parameters);
    return read.replacesTimeout ? read.timeout : kDefaultDiscoveryTimeout;
}

// The text claims that nothing answered, but only the time-out is tested here, so the caller must
// call this only for an empty result.
std::string lateAnswersNote(const std::string& discoverParameters) {
    // The default of 2000 ms lies inside the window and gives no note; a time-out of 5000 ms does.
    if (searchTimeoutMs(discoverParameters) <= kFirewallWindowMs) return std::string();
    return "cvnt: nothing answered within the time-out; Windows Firewall lets answers to a broadcast in for 3 s "
           "only, so later ones may have been dropped (see the README's firewall section for the inbound rule)";
}

// The MAC is inserted as given, so it must be in the form that the list filter in the suggested
// command expects.
std::string configureLostExplanation(const std::string& mac) {
    return "the adapter did not answer with its new settings within the plug-in's wait of about two and a half "
           "minutes; it may have taken them all the same: look with 'cvnt list MACUAA=" + mac +
           "' and the search options given here";
}

std::string clearExplanation(std::uint32_t code) {
    if (code == 5) return "removing the stored search needs an administrator: run cvnt from an elevated prompt";
    return std::string();
}

}  // namespace errors
