#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/ByteBuffer.h"

// The configuration packet: a 34-byte header that begins with "NCF1", then the command lines.
//
//   0 "NCF1" | 4 00 01 | 6 MAC (wire form) | 12 six zero bytes | 18 four zero bytes |
//   22 current IPv4 address | 26 00 01 | 28 00 00 | 30 payload length (32 bits) | 34 payload
//
// All numbers big-endian. A reply has the same layout; only its MAC (6..11) and its status
// (26..27, 0 for success) are read.

// Six bytes read from the character pairs at offsets 0, 2, ..., 10 of a MAC text, each pair
// converted as the C library's "%2x" converts it (leading white space skipped, an optional
// sign, hexadecimal digits; the low byte kept). A pair that does not convert, characters
// beyond the end of the text included, gives 0.
std::array<std::uint8_t, 6> macTextBytes(std::string_view macText);
// Bit 0 exchanged with bit 7, 1 with 6, 2 with 5, 3 with 4.
std::uint8_t reverseBits(std::uint8_t byte);
// The MAC bytes as they travel: macTextBytes with every byte bit-reversed. The same turns the
// twelve digits of a MACUAA line of a reply back into the MACUAA form.
std::array<std::uint8_t, 6> macWireBytes(std::string_view macText);

ByteBuffer buildConfigurationPacket(const std::string& macText, std::uint32_t hostOrderAddress,
                                    const std::string& payload);

// "IPDHCPENABLE 1\n".
std::string dhcpEnablePayload();
// The IPADDRESS, IPGATEWAY and IPNETMASK lines, in that order, with the values of those tags
// in the parameter text as they stand; an absent tag still gives its line, with an empty value.
std::string staticAddressPayload(const std::string& parameters);

// The MAC bytes and status of a configuration reply; false, and nothing set, for a datagram
// shorter than the 28 bytes that hold them (such datagrams are ignored).
bool readConfigurationReply(const std::uint8_t* data, std::uint32_t size, std::array<std::uint8_t, 6>& mac,
                            std::uint16_t& status);
