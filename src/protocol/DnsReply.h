#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "net/ByteBuffer.h"

// Reading the TXT answer of one service out of a DNS-format discovery reply.
//
// The records after the header are walked one by one; the first record whose owner name
// contains the service label and whose TYPE is 16 (TXT) is the answer, and its character
// strings are returned in order, each ending at its first NUL byte. Owner names are read with
// the labels joined without separators; a compression pointer continues the name with the raw
// bytes found from one byte after the offset it names (counted from the first byte of the
// datagram) up to the next zero byte. Where that run reaches a pointer in place of a label
// length, the pointer is followed in turn, provided it points before the run that holds it
// and the name has not yet taken 8 pointers. A name longer than 260 bytes, a nested pointer
// that breaks those bounds, or any label, pointer, record or data length that would reach past
// the received bytes, ends the walk: the answer then has no strings, or only those read before
// the fault. Every byte is read through a ReplyCursor.

// The records start `recordsOffset` bytes into the datagram (12 after a header, 0 when the
// datagram was too short to hold one). This is the exact form: pointers see the whole datagram.
std::vector<std::string> findTxtStrings(const std::uint8_t* datagram, std::uint32_t size,
                                        std::uint32_t recordsOffset, const std::string& serviceLabel);
// The data (RDATA) of the TXT record that findTxtStrings reads its strings from, as a range of
// the datagram; `found` false when there is no such record.
struct TxtData {
    bool found = false;
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
};
// The answers of several services in one walk over the records: answers[i] is what
// findTxtStrings would read for serviceLabels[i].
void findTxtData(const std::uint8_t* datagram, std::size_t size, std::size_t recordsOffset,
                 const std::string_view* serviceLabels, std::size_t count, TxtData* answers);
// The same over a buffer that holds the whole datagram as its content.
std::vector<std::string> findTxtStrings(const ByteBuffer& datagram, std::uint32_t recordsOffset,
                                        const std::string& serviceLabel);
// The body of a received ServiceMessage, its read position after the 12 header bytes: the
// content holds the records, and pointers count from the header in front of it. The header's
// bytes are not part of the content, so a pointer whose run would begin inside the header
// ends the walk. (A datagram too short for a header is too short for a record that matches
// either service label, so assuming the header costs nothing there.)
std::vector<std::string> findTxtStrings(const ByteBuffer& body, const std::string& serviceLabel);

// The first labels of the two services' names, which the TXT answers' owner names hold.
constexpr std::string_view kHostConfigLabel = "_host-config";
constexpr std::string_view kNetworkScanLabel = "_network-scan";

// Lines of the "_host-config" answer: every non-empty string, unchanged.
std::vector<std::string> hostConfigLines(const std::vector<std::string>& strings);
// Lines of the "_network-scan" answer: every string, empty ones too, with its first "="
// replaced by a blank.
std::vector<std::string> networkScanLines(const std::vector<std::string>& strings);
