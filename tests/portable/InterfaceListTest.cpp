/*
 * Covers fetching the system's raw list of network interfaces and looking up netmasks in it. The
 * helpers build byte images of such a list, and InterfaceList is asked for the netmask of an
 * address while staying within both the returned bytes and the buffer size. For fetchInterfaceList
 * a lambda plays the system request and counts its calls, which shows how often the buffer had to
 * grow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "discovery/InterfaceList.h"

namespace {

// Four bytes of flags and three address blocks of 24 bytes, 4 + 3 * 24 = 76, which puts the blocks
// at offsets 4, 28 and 52.
constexpr std::uint32_t kEntry = 76;
constexpr std::uint32_t kUp = 1;

// Most significant byte first, so 0x0A010203 becomes 0A 01 02 03. The four bytes must already
// exist, as nothing is resized here.
void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> shift);
}

// One interface-list entry as the socket library lays it out on the little-endian platform.
void addEntry(std::vector<std::uint8_t>& list, std::uint32_t flags, std::uint32_t address, std::uint32_t netmask) {
    const std::size_t at = list.size();
    list.resize(at + kEntry, 0);
    for (int i = 0; i < 4; ++i) list[at + i] = static_cast<std::uint8_t>(flags >> (8 * i));
    list[at + 4] = 2;  // address family of the interface's address
    putBigEndian(list, at + 8, address);
    putBigEndian(list, at + 28 + 4, address | ~netmask);  // broadcast, never read
    list[at + 52] = 2;
    putBigEndian(list, at + 56, netmask);
}

TEST(InterfaceList, NetmaskOfTheFirstUpEntryCarryingTheAddress) {
    std::vector<std::uint8_t> list;
    addEntry(list, kUp | 0x8, 0x7F000001, 0xFF000000);
    // The same address follows three times with different masks, so the mask returned tells which
    // entry was picked.
    addEntry(list, 0x2, 0x0A010203, 0xFFFF0000);       // down
    addEntry(list, kUp | 0x2, 0x0A010203, 0xFFFFFF00);  // up: this one
    addEntry(list, kUp, 0x0A010203, 0xFFFFFFFF);
    const InterfaceList interfaces(list.data(), static_cast<std::uint32_t>(list.size()), 1024);
    EXPECT_EQ(interfaces.size(), 4u);

    const struct {
        std::uint32_t address;
        bool found;
        std::uint32_t mask;
    } cases[] = {
        {0x7F000001, true, 0xFF000000},
        {0x0A010203, true, 0xFFFFFF00},
        {0x0A010204, false, 0},
        {0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::uint32_t mask = 0;
        EXPECT_EQ(interfaces.findNetmask(c.address, mask), c.found);
        if (c.found) {
            EXPECT_EQ(mask, c.mask);
        }
    }
}

TEST(InterfaceList, ReadsOnlyWholeEntriesWithinTheReturnedBytesAndTheBuffer) {
    std::vector<std::uint8_t> list;
    for (int i = 0; i < 14; ++i) addEntry(list, kUp, 0x0A000001 + i, 0xFFFFFF00);
    std::uint32_t mask = 0;

    // Fourteen entries are 1064 bytes, but 13 * 76 = 988 is the most that fits in 1024. The vector
    // does hold the fourteenth, so finding it would reveal a read past the limit.
    const InterfaceList thirteen(list.data(), static_cast<std::uint32_t>(list.size()), 1024);
    EXPECT_EQ(thirteen.size(), 13u);  // 1024 bytes hold 13 entries
    EXPECT_TRUE(thirteen.findNetmask(0x0A000001 + 12, mask));
    EXPECT_FALSE(thirteen.findNetmask(0x0A000001 + 13, mask));

    const InterfaceList partial(list.data(), 2 * kEntry - 1, 1024);  // the second entry is cut
    EXPECT_EQ(partial.size(), 1u);
    EXPECT_FALSE(partial.findNetmask(0x0A000002, mask));

    const InterfaceList none(list.data(), 0, 1024);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(none.findNetmask(0x0A000001, mask));
}

TEST(InterfaceList, FetchGrowsTheBufferUntilTheWholeListFits) {
    const struct {
        const char* why;
        std::uint32_t entries;  // in the system's list
        bool fails;             // the request fails for another reason
        std::uint32_t fetched;  // entries in the result
        // The counts fit a buffer of 1024 bytes that doubles with each further request: 1000
        // entries are 76000 bytes, above the 65536 of the seventh and within the 131072 of the
        // eighth. 20000 entries are 1520000 bytes, too many even for the 1048576 of the eleventh.
        std::uint32_t requests;
    } cases[] = {
        {"one entry", 1, false, 1, 1},
        {"thirteen fill the first buffer", 13, false, 13, 1},
        {"fourteen need a second one", 14, false, 14, 2},
        {"two dozen", 24, false, 24, 2},
        {"a thousand", 1000, false, 1000, 8},
        {"beyond the bound: nothing", 20000, false, 0, 11},
        {"a failing request: nothing", 5, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::uint8_t> system;
        for (std::uint32_t i = 0; i < c.entries; ++i) addEntry(system, kUp, 0x0A000000 + i, 0xFFFFFF00);
        std::uint32_t requests = 0;
        const std::vector<std::uint8_t> list =
            fetchInterfaceList([&](std::uint8_t* buffer, std::uint32_t size, std::uint32_t& returned) {
                ++requests;
                // Stays zero when the buffer is too small, so the caller learns that it must grow
                // but not by how much.
                returned = 0;
                if (c.fails) return ListRequest::kFailed;
                // As the socket library does it: all entries or none.
                if (system.size() > size) return ListRequest::kBufferTooSmall;
                std::copy(system.begin(), system.end(), buffer);
                returned = static_cast<std::uint32_t>(system.size());
                return ListRequest::kDone;
            });
        // The result has to be cut to the returned bytes; the unused rest of the buffer would
        // otherwise count as entries.
        EXPECT_EQ(list.size(), std::size_t{c.fetched} * kEntry);
        EXPECT_EQ(requests, c.requests);
        const InterfaceList interfaces(list.data(), static_cast<std::uint32_t>(list.size()),
                                       static_cast<std::uint32_t>(list.size()));
        EXPECT_EQ(interfaces.size(), c.fetched);
        // With nothing fetched there is no last entry, and fetched - 1 would wrap around.
        if (c.fetched > 0) {
            std::uint32_t mask = 0;
            EXPECT_TRUE(interfaces.findNetmask(0x0A000000 + c.fetched - 1, mask));  // the last entry
        }
    }
}

}  // namespace
