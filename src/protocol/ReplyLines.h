#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/DnsReply.h"

// The admitted text lines of one discovery reply, read in one pass over the datagram into one
// block of text: the "_host-config" answer's strings first (the non-empty ones, unchanged),
// then every "_network-scan" string with its first "=" turned into a blank. Each string ends
// at its first NUL, and lines that admitsReplyLine refuses are left out. The same lines, in the
// same order, as the message reader and the service entries give, without their copies.
class ReplyLines {
public:
    // The datagram's lines; a datagram too short for a header is walked from its first byte.
    void read(const std::uint8_t* datagram, std::size_t size);
    // One more line after those read (the pass's own SUBNETADDRESS and BROADCASTADDRESS).
    void append(std::string_view line);
    // The same for the line that is `head` followed by `tail`.
    void append(std::string_view head, std::string_view tail);
    std::size_t size() const { return spans_.size(); }
    // The lines as views of this object's text, valid until it changes.
    std::vector<std::string_view> views() const;

private:
    void readStrings(const TxtData& answer, bool networkScan);
    void add(const char* bytes, std::size_t count, bool networkScan);

    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset and length in text_
};
