#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/SenderAdapterLimit.h"

namespace {

struct Record {
    std::uint32_t sender;
    const char* macuaa;
    bool admitted;
};

TEST(SenderAdapterLimit, EachSenderAddsItsFirstAdaptersOnly) {
    const struct {
        const char* why;
        std::size_t perSender;
        std::size_t total;
        std::vector<Record> records;
    } cases[] = {
        {"within the limit", 2, 100, {{1, "a", true}, {1, "b", true}, {2, "a", true}}},
        {"a third adapter of one sender", 2, 100, {{1, "a", true}, {1, "b", true}, {1, "c", false}, {2, "c", true}}},
        {"an adapter named before is admitted again (its other ports, its copies)",
         2, 100, {{1, "a", true}, {1, "b", true}, {1, "c", false}, {1, "a", true}, {1, "b", true}, {1, "c", false}}},
        {"the value is compared byte for byte", 2, 100, {{1, "a", true}, {1, "A", true}, {1, "a ", false}}},
        {"a record without MACUAA is one adapter too", 1, 100, {{1, "", true}, {1, "", true}, {1, "a", false}}},
        {"0.0.0.0 and 255.255.255.255 are senders like any other",
         1, 100, {{0, "a", true}, {0, "b", false}, {0xFFFFFFFF, "b", true}, {0xFFFFFFFF, "c", false}}},
        {"the bound of what is remembered in all", 2, 3,
         {{1, "a", true}, {2, "a", true}, {3, "a", true}, {4, "a", false}, {1, "b", false}, {1, "a", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SenderAdapterLimit limit(c.perSender, c.total);
        std::size_t refused = 0;
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(limit.admits(c.records[i].sender, c.records[i].macuaa), c.records[i].admitted);
            if (!c.records[i].admitted) ++refused;
        }
        EXPECT_EQ(limit.refused(), refused);
    }
}

TEST(SenderAdapterLimit, OneAddressAddsSixtyFourAdapters) {
    SenderAdapterLimit limit;
    std::size_t admitted = 0;
    for (int adapter = 0; adapter < 12000; ++adapter) {
        if (limit.admits(0x0A0A0A0A, "0004dd" + std::to_string(100000 + adapter))) ++admitted;
    }
    EXPECT_EQ(admitted, 64u);
    EXPECT_EQ(limit.refused(), 12000u - 64u);
    // Twenty adapters of their own addresses beside it, and twenty sharing one address.
    for (std::uint32_t adapter = 0; adapter < 20; ++adapter) {
        EXPECT_TRUE(limit.admits(0xC0A80000 + adapter, "own" + std::to_string(adapter)));
        EXPECT_TRUE(limit.admits(0xC0A8000A, "shared" + std::to_string(adapter)));
    }
}

}  // namespace
