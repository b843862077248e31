/*
 * Validates the settings for one configure call as they arrive and joins them into tagged
 * parameter text. The setters for new settings go through choose() first, which ties the object to
 * DHCP, static or raw mode. A refused value is thrown before it is stored, though the mode may
 * already be taken by then. Run check() after the last setter: parameterText() does not complain
 * when no mode was chosen, it just returns an empty text.
 */
#include "ConfigureOptions.h"

#include <cstdint>

#include "Ipv4Text.h"
#include "UsageError.h"

namespace {

std::string element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Plain ASCII arithmetic, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The twelve digits of a MAC text, or "" when it is none of the accepted forms.
std::string macDigits(const std::string& text) {
    std::string digits;
    // Seventeen characters are twelve digits plus five separators. The character at index 2
    // decides which separator holds for the whole text, so a mix such as 00:04-00 is refused.
    if (text.size() == 17) {
        const char separator = text[2];
        if (separator != ':' && separator != '-') return std::string();
        for (std::size_t index = 0; index < text.size(); ++index) {
            // Indexes 2, 5, 8, 11 and 14 hold the separators; the others are taken as digits and
            // checked below.
            if (index % 3 == 2) {
                if (text[index] != separator) return std::string();
            } else {
                digits += text[index];
            }
        }
    } else {
        digits = text;
    }
    // This is the length check for the bare form; the separated form has exactly twelve characters
    // left by now.
    if (digits.size() != 12) return std::string();
    for (char& c : digits) {
        if (!isHexDigit(c)) return std::string();
        c = lower(c);
    }
    return digits;
}

std::string hostAddress(const std::string& option, const std::string& text) {
    std::uint32_t address = 0;
    if (!Ipv4Text::parseAddress(text, address) || address == 0 || address == 0xFFFFFFFFu) {
        throw UsageError(option + " takes a dotted-decimal IPv4 address other than 0.0.0.0 and 255.255.255.255, not '" +
                         text + "'");
    }
    // Writing the parsed number back stores one uniform spelling instead of the user's text.
    return Ipv4Text::format(address);
}

const char* const kDhcpConflict = "--dhcp cannot be combined with --address, --mask or --gateway";
const char* const kRawConflict = "--params cannot be combined with --dhcp, --address, --mask or --gateway";

}  // namespace

void ConfigureOptions::choose(Mode mode) {
    // Asking for the same mode again is fine, which lets --address, --mask and --gateway come
    // together in any order.
    if (mode_ == Mode::None || mode_ == mode) {
        mode_ = mode;
        return;
    }
    // With raw mode ruled out on both sides, the only clash left is DHCP against static.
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
    // The length is tested first, so text[0] is read only when there is one character. The cast
    // matters where char is signed: a byte from 0x80 up would be negative and fail the comparison
    // with 0x20.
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
    // All ones is a 32-bit prefix, one beyond the accepted range, so it is refused here in
    // addition to whatever parseMask() turns down.
    if (!Ipv4Text::parseMask(text, mask) || mask == 0xFFFFFFFFu) {
        throw UsageError("--mask takes a contiguous dotted mask or a prefix length from 1 to 31, not '" + text + "'");
    }
    mask_ = Ipv4Text::format(mask);
}

void ConfigureOptions::setGateway(const std::string& text) {
    choose(Mode::Static);
    // Tested before hostAddress(), whose general message would not tell the user why clearing a
    // gateway is impossible.
    if (text.empty()) {
        throw UsageError("--gateway cannot be empty: the plug-in refuses an empty gateway, so it cannot clear one "
                         "(leave --gateway out to keep the adapter's)");
    }
    gateway_ = hostAddress("--gateway", text);
}

void ConfigureOptions::setParameters(const std::string& text) {
    // The mode, not the text, records that --params was given, so check() accepts an empty raw
    // text.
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
    // With only an address set, the result is IPADDRSOURCE 0 followed by IPADDRESS. An empty
    // member means the option was not given, since the setters never store an empty value.
    std::string text = element("IPADDRSOURCE", "0");
    if (!address_.empty()) text += element("IPADDRESS", address_);
    if (!mask_.empty()) text += element("IPNETMASK", mask_);
    if (!gateway_.empty()) text += element("IPGATEWAY", gateway_);
    return text;
}
