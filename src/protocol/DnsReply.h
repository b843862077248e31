#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/ReplyCursor.h"

// Finding the TXT answers of the discovery's services in a DNS-format reply.
//
// The records after the header are walked one by one, once for both services: the first record
// whose owner name contains a service's label and whose TYPE is 16 (TXT) is that service's
// answer. Owner names are read with the labels joined without separators; a compression pointer
// continues the name with the raw bytes found from one byte after the offset it names (counted
// from the first byte of the datagram) up to the next zero byte. Where that run reaches a
// pointer in place of a label length, the pointer is followed in turn, provided it points before
// the run that holds it and the name has not yet taken 8 pointers. A name longer than 260 bytes,
// a nested pointer that breaks those bounds, any label, pointer, record or data length that
// would reach past the received bytes, or an empty owner name ends the walk; answers found
// before stay found.
//
// A responder that repeats the question section before its answers (RFC 6762, 6.7, for a query
// from a port other than 5353) is read too: when the walk from the header finds no answer for
// either service and the header counts questions, the records are walked again from the end of
// those questions (RFC 1035, 4.1.2: each a name, read as owner names are and with their bounds,
// then QTYPE and QCLASS). Questions that do not lie whole in the datagram give no second walk.
// A reply in which the first walk finds an answer is read exactly as without this rule. Every
// byte is read through a ReplyCursor.

// The first labels of the two services' names, which the TXT answers' owner names hold.
constexpr std::string_view kHostConfigLabel = "_host-config";
constexpr std::string_view kNetworkScanLabel = "_network-scan";

// The services that one walk looks for, in the order in which their lines are read.
constexpr std::size_t kServiceCount = 2;
constexpr std::array<std::string_view, kServiceCount> kServiceLabels = {kHostConfigLabel, kNetworkScanLabel};

// Where one service's answer lies: the data (RDATA) of its TXT record, counted from the
// datagram's first byte.
struct TxtAnswer {
    bool found = false;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// What one search of a datagram found, by the index of the service in kServiceLabels.
struct ServiceAnswers {
    std::array<TxtAnswer, kServiceCount> of{};

    bool any() const {
        for (const TxtAnswer& answer : of)
            if (answer.found) return true;
        return false;
    }
};

// Searches a whole received datagram for both services' answers: its header when it holds at
// least 12 bytes (the records then start after it, else at its first byte), one walk over the
// records, and the second walk after the questions when the first found nothing. `answers` is
// overwritten; true when it holds an answer for either service.
bool findServiceAnswers(const std::uint8_t* data, std::size_t size, ServiceAnswers& answers);

// Whether the datagram holds a TXT answer for either service, by exactly the search that
// decoding uses (ended at the first answer it finds): a datagram for which it is false gives no
// line. A receiver that keeps the datagram for decoding can keep findServiceAnswers' answers with
// it instead and hand them to NcfComponent::decodeReply, so that the datagram is walked once.
bool holdsServiceAnswer(const std::uint8_t* data, std::size_t size);

// RFC 1035, 3.3.14: TXT data is a run of character strings, each a length byte and its bytes.
// Reads the next one in place, up to its first NUL byte; false (and nothing read) when no whole
// string is left.
bool readCharacterString(ReplyCursor& data, std::string_view& text);
