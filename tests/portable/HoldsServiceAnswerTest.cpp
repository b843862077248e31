#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "net/ByteBuffer.h"
#include "protocol/DnsReply.h"
#include "support/StraightforwardReply.h"
#include "vectors/ReplyVectors.inc"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A response header that counts one answer (RFC 1035, 4.1.1).
const Bytes kHeader = {0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};

Bytes withHeader(const Bytes& records) {
    Bytes bytes = kHeader;
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

// One record: owner labels, TYPE, CLASS IN, TTL, RDLENGTH and RDATA.
Bytes record(const std::vector<std::string>& labels, std::uint16_t type, const Bytes& data) {
    Bytes bytes;
    for (const std::string& label : labels) {
        bytes.push_back(static_cast<std::uint8_t>(label.size()));
        bytes.insert(bytes.end(), label.begin(), label.end());
    }
    bytes.push_back(0);
    const Bytes fixed = {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type), 0, 1, 0, 0, 0, 120,
                         static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())};
    bytes.insert(bytes.end(), fixed.begin(), fixed.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

const Bytes kLine = {3, 'A', ' ', '1'};

bool holds(const Bytes& bytes) { return holdsServiceAnswer(bytes.data(), bytes.size()); }

bool givesLines(const Bytes& bytes) {
    const ByteBuffer received(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return !straightforward::replyLines(received).empty();
}

TEST(HoldsServiceAnswer, TellsAReplyFromWhatCanGiveNoLine) {
    const struct {
        const char* why;
        Bytes bytes;
        bool holds;
    } cases[] = {
        {"nothing", {}, false},
        {"one byte", {0x00}, false},
        {"eleven bytes of a header", Bytes(kHeader.begin(), kHeader.begin() + 11), false},
        {"a header alone", kHeader, false},
        {"a header and an A record (40 bytes)", withHeader(record({std::string(12, 'x')}, 1, {10, 1, 2, 3})), false},
        {"a TXT of another service", withHeader(record({"ps1", "_printer", "_tcp", "local"}, 16, kLine)), false},
        {"the service's name in a record that is not a TXT",
         withHeader(record({"ps1", "_host-config", "_udp", "local"}, 33, {0, 0, 0, 0, 0x25, 0x6c, 0})), false},
        {"a _host-config TXT", withHeader(record({"ps1", "_host-config", "_udp", "local"}, 16, kLine)), true},
        {"a _network-scan TXT", withHeader(record({"ps1", "_network-scan", "_tcp", "local"}, 16, kLine)), true},
        {"a TXT of one empty string still holds the answer",
         withHeader(record({"ps1", "_host-config", "_udp", "local"}, 16, {0})), true},
        {"the answer after an A record",
         withHeader([] {
             Bytes both = record({"ps1", "local"}, 1, {10, 1, 2, 3});
             const Bytes txt = record({"ps1", "_network-scan", "_tcp", "local"}, 16, kLine);
             both.insert(both.end(), txt.begin(), txt.end());
             return both;
         }()),
         true},
        {"its RDATA cut short", [] {
             Bytes bytes = withHeader(record({"ps1", "_host-config", "_udp", "local"}, 16, kLine));
             bytes.pop_back();
             return bytes;
         }(),
         false},
        {"a record without a header", record({"ps1", "_host-config", "_udp", "local"}, 16, kLine), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(holds(c.bytes), c.holds);
    }
    EXPECT_FALSE(holdsServiceAnswer(nullptr, 0));
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        SCOPED_TRACE(vector.name);
        EXPECT_TRUE(holdsServiceAnswer(vector.bytes, vector.size));
    }
}

// What the pass leaves out must be what decoding would have read nothing from: for every cut
// and for random changes of the independently encoded replies, a datagram judged to hold no
// answer gives no line.
TEST(HoldsServiceAnswer, WhatItRefusesGivesNoLine) {
    std::mt19937 random(11);
    std::size_t refused = 0;
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        SCOPED_TRACE(vector.name);
        const Bytes whole(vector.bytes, vector.bytes + vector.size);
        for (std::size_t size = 0; size <= whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            if (!holds(cut)) {
                ++refused;
                ASSERT_FALSE(givesLines(cut)) << "cut at " << size;
            }
        }
        std::uniform_int_distribution<std::size_t> at(0, whole.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int round = 0; round < 2000; ++round) {
            Bytes changed = whole;
            for (int changes = 0; changes < 3; ++changes) changed[at(random)] = static_cast<std::uint8_t>(byte(random));
            if (!holds(changed)) {
                ++refused;
                ASSERT_FALSE(givesLines(changed)) << "round " << round;
            }
        }
    }
    EXPECT_GT(refused, 100u);  // the rounds did reach datagrams it refuses
}

}  // namespace
