#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"

// One question record of a DNS-format query (RFC 1035, 4.1.2): QNAME as labels each preceded
// by its length byte and closed by a zero byte (3.1), then QTYPE and QCLASS big-endian. The
// labels are the service entries' constants, each 1 to 63 characters, so no length byte can be
// mistaken for a compression pointer.
ByteBuffer encodeServiceQuestion(const std::vector<std::string>& labels, std::uint16_t qtype, std::uint16_t qclass);
