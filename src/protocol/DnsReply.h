#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/ReplyCursor.h"

// Reading the TXT answer of one service out of a DNS-format discovery reply.
//
// The records after the header are walked one by one; the first record whose owner name
// contains the service label and whose TYPE is 16 (TXT) is the answer. Owner names are read
// with the labels joined without separators; a compression pointer continues the name with the
// raw bytes found from one byte after the offset it names (counted from the first byte of the
// datagram) up to the next zero byte. Where that run reaches a pointer in place of a label
// length, the pointer is followed in turn, provided it points before the run that holds it and
// the name has not yet taken 8 pointers. A name longer than 260 bytes, a nested pointer that
// breaks those bounds, or any label, pointer, record or data length that would reach past the
// received bytes, ends the walk: the answer is then not found. Every byte is read through a
// ReplyCursor.

// The data (RDATA) of the service's TXT record, as a cursor over just those bytes; false when
// there is none. `reply` covers the bytes to walk, from its first byte; the records start
// `recordsOffset` bytes into them (12 after a header, 0 when the datagram was too short to hold
// one). Compression pointers count `hidden` bytes more that lie before `reply` and are out of
// reach: 0 for a whole datagram, 12 for a message body without its header (a pointer whose run
// would begin in the header then ends the walk).
bool findTxtData(const ReplyCursor& reply, std::size_t hidden, std::size_t recordsOffset, std::string_view serviceLabel,
                 ReplyCursor& data);

// RFC 1035, 3.3.14: TXT data is a run of character strings, each a length byte and its bytes.
// Reads the next one in place, up to its first NUL byte; false (and nothing read) when no whole
// string is left.
bool readCharacterString(ReplyCursor& data, std::string_view& text);

// The first labels of the two services' names, which the TXT answers' owner names hold.
constexpr std::string_view kHostConfigLabel = "_host-config";
constexpr std::string_view kNetworkScanLabel = "_network-scan";

// True when a whole received datagram holds the TXT answer of either service, found by the very
// walk that reading a reply takes (the records from the end of the header, or from the first
// byte of a datagram too short for one). A datagram for which it is false gives no line, so a
// pass need not keep it. Reads nothing outside [data, data + size); data may be null when size
// is 0.
bool holdsServiceAnswer(const std::uint8_t* data, std::size_t size);
