#include "Errors.h"

#include <cstddef>

namespace errors {

std::string failureLine(const std::string& what, std::uint32_t code, const std::string& systemText) {
    std::string line = "cvnt: " + what + " failed with error " + std::to_string(code);
    const std::string text = oneLine(systemText);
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
        if (inBreak) line += ' ';
        inBreak = false;
        line += c;
    }
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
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
    {5, "storing the search under HKEY_LOCAL_MACHINE needs an administrator"},
};

template <std::size_t N>
std::string find(const Explanation (&table)[N], std::uint32_t code) {
    for (const Explanation& entry : table) {
        if (entry.code == code) return entry.text;
    }
    return std::string();
}

}  // namespace

std::string configureExplanation(std::uint32_t code) { return find(kConfigure, code); }

std::string registerExplanation(std::uint32_t code) { return find(kRegister, code); }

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
