#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"

// One question record of a DNS-format query: each label preceded by its length byte, a closing
// zero byte, then QTYPE and QCLASS big-endian. The labels are the service entries' constants,
// each 1 to 63 characters.
ByteBuffer encodeServiceQuestion(const std::vector<std::string>& labels, std::uint16_t qtype, std::uint16_t qclass);
