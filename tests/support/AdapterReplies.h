#pragma once
// Replies of adapters of their own, made from the reply vectors: the MAC address text of the
// vectors ("0020008548c3") with its last two digits changed, so that each reply is another
// adapter's and its records are told apart from the others'.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// (includes the reply vectors, which have no guard of their own: include them through here)
#include "vectors/ReplyVectors.inc"

namespace adapterreplies {

using Datagram = std::vector<std::uint8_t>;

constexpr std::size_t kVectors = sizeof replyvectors::kAll / sizeof replyvectors::kAll[0];

// Reply vector `vector` as adapter `adapter`'s (0 to 255); a vector without the MAC text stays
// as it is.
inline Datagram replyOfAdapter(std::size_t vector, std::uint32_t adapter) {
    const replyvectors::Vector& v = replyvectors::kAll[vector % kVectors];
    Datagram bytes(v.bytes, v.bytes + v.size);
    const std::string mac = "0020008548c3";
    const auto at = std::search(bytes.begin(), bytes.end(), mac.begin(), mac.end());
    if (at != bytes.end()) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(adapter & 0xFF));
        at[10] = static_cast<std::uint8_t>(digits[0]);
        at[11] = static_cast<std::uint8_t>(digits[1]);
    }
    return bytes;
}

// Every reply vector, each from another adapter: what a stand-in for several adapters behind
// one address answers.
inline std::vector<Datagram> everyReply() {
    std::vector<Datagram> replies;
    for (std::size_t at = 0; at < kVectors; ++at) replies.push_back(replyOfAdapter(at, static_cast<std::uint32_t>(at)));
    return replies;
}

}  // namespace adapterreplies
