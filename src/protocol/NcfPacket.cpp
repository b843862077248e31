#include "protocol/NcfPacket.h"

#include "protocol/ReplyCursor.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"
#include "text/TextBuilder.h"

namespace {

const std::size_t kMacBytes = 6;
const std::uint32_t kReplySize = 28;  // through the status field
const std::size_t kReplyMacOffset = 6;
const std::size_t kReplyStatusOffset = 26;

// The pair at `offset` read as "%2x" reads it: white space skipped, then at most two
// characters, a sign included, of which at least one must be a digit. (An "0x" prefix would
// read as the value 0, which is also what the digit 0 followed by a non-digit gives.)
std::uint8_t convertPair(std::string_view text, std::size_t offset) {
    const std::size_t end = offset + 2 < text.size() ? offset + 2 : text.size();
    std::size_t at = offset;
    while (at < end && isBlank(text[at])) ++at;
    bool negative = false;
    if (at < end && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    unsigned value = 0;
    bool converted = false;
    for (; at < end && hexDigitValue(text[at]) < 16; ++at) {
        value = value * 16 + static_cast<unsigned>(hexDigitValue(text[at]));
        converted = true;
    }
    if (!converted) return 0;
    if (negative) value = 0u - value;
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

namespace {

// A hexadecimal digit's value, or 16.
constexpr std::array<std::uint8_t, 256> digitValues() {
    std::array<std::uint8_t, 256> values{};
    for (unsigned c = 0; c < 256; ++c) values[c] = 16;
    for (unsigned c = '0'; c <= '9'; ++c) values[c] = static_cast<std::uint8_t>(c - '0');
    for (unsigned c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    for (unsigned c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    return values;
}
constexpr std::array<std::uint8_t, 256> kDigitValues = digitValues();

}  // namespace

std::array<std::uint8_t, 6> macTextBytes(std::string_view macText) {
    std::array<std::uint8_t, 6> bytes{};
    // Twelve hexadecimal digits, as every adapter sends them, are six plain pairs; any other
    // text is read pair by pair as "%2x" reads it.
    if (macText.size() >= 2 * kMacBytes) {
        unsigned all = 0;
        for (std::size_t i = 0; i < kMacBytes; ++i) {
            const unsigned high = kDigitValues[static_cast<unsigned char>(macText[2 * i])];
            const unsigned low = kDigitValues[static_cast<unsigned char>(macText[2 * i + 1])];
            all |= high | low;
            bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
        }
        if (all < 16) return bytes;
    }
    for (std::size_t i = 0; i < kMacBytes; ++i) bytes[i] = convertPair(macText, 2 * i);
    return bytes;
}

namespace {

constexpr std::array<std::uint8_t, 256> reversedBytes() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned reversed = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (byte & (1u << bit)) reversed |= 0x80u >> bit;
        table[byte] = static_cast<std::uint8_t>(reversed);
    }
    return table;
}
constexpr std::array<std::uint8_t, 256> kReversed = reversedBytes();

}  // namespace

std::uint8_t reverseBits(std::uint8_t byte) { return kReversed[byte]; }

std::array<std::uint8_t, 6> macWireBytes(std::string_view macText) {
    std::array<std::uint8_t, 6> bytes = macTextBytes(macText);
    for (std::uint8_t& byte : bytes) byte = reverseBits(byte);
    return bytes;
}

ByteBuffer buildConfigurationPacket(const std::string& macText, std::uint32_t hostOrderAddress,
                                    const std::string& payload) {
    ByteBuffer packet(std::string("NCF1"));
    packet.appendU16(1);
    const std::array<std::uint8_t, 6> mac = macWireBytes(macText);
    packet.append(mac.data(), static_cast<std::uint32_t>(mac.size()));
    // Covers both zero fields, offsets 12 to 21, in one append; the address must start at 22.
    const std::uint8_t zeros[10] = {};
    packet.append(zeros, sizeof zeros);
    packet.appendU32(hostOrderAddress);
    packet.appendU16(1);
    packet.appendU16(0);
    // Counts the payload alone, without the 34 header bytes: 15 for the DHCP command.
    packet.appendU32(static_cast<std::uint32_t>(payload.size()));
    packet.append(ByteBuffer(payload));
    return packet;
}

std::string dhcpEnablePayload() { return "IPDHCPENABLE 1\n"; }

std::string staticAddressPayload(const std::string& parameters) {
    return TextBuilder("IPADDRESS ")
        .append(tagValue(parameters, "IPADDRESS"))
        .append("\nIPGATEWAY ")
        .append(tagValue(parameters, "IPGATEWAY"))
        .append("\nIPNETMASK ")
        .append(tagValue(parameters, "IPNETMASK"))
        .append("\n")
        .str();
}

bool readConfigurationReply(const std::uint8_t* data, std::uint32_t size, std::array<std::uint8_t, 6>& mac,
                            std::uint16_t& status) {
    const ReplyCursor reply(data, size);
    if (reply.remaining() < kReplySize) return false;
    ReplyCursor macField = reply.at(kReplyMacOffset);
    std::string macBytes;
    ReplyCursor statusField = reply.at(kReplyStatusOffset);
    std::uint16_t value = 0;
    // Both fields are read into locals before either output is assigned, so a false return leaves
    // the caller's values untouched.
    if (!macField.readBytes(kMacBytes, macBytes) || !statusField.readU16(value)) return false;
    for (std::size_t i = 0; i < kMacBytes; ++i) mac[i] = static_cast<std::uint8_t>(macBytes[i]);
    status = value;
    return true;
}
