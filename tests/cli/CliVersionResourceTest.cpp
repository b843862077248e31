// The version resource's fixed part, as cvnt reads it from the program's and the plug-in's files.
#include <gtest/gtest.h>

#include <string>

#include "VersionResource.h"
#include "VersionResourceBytes.h"

namespace {

using versionResourceBytes::resource;

// Feeds built and damaged version resources to versionResource::fileVersion and checks its
// verdict, then the text of those it accepts. The refused cases range from no bytes at all to a
// wrong length, key, signature or fixed part. A fourth part of 0 is dropped from the text, so 1,
// 4, 2, 0 reads 1.4.2, while a fourth part of 7 stays.
TEST(CliVersionResource, ReadsTheFileVersionOfTheFixedPart) {
    struct ResourceCase {
        const char* name;
        std::string bytes;
        bool valid;
        const char* text;
    };
    const std::string good = resource(1, 4, 2, 0);
    const ResourceCase cases[] = {
        {"three parts", good, true, "1.4.2"},
        {"with a build", resource(10, 0, 65535, 7), true, "10.0.65535.7"},
        {"nothing", "", false, ""},
        {"cut short", good.substr(0, 90), false, ""},
        {"length beyond the bytes", good.substr(0, good.size() - 1), false, ""},
        {"another key", resource(1, 4, 2, 0, u"VS_VERSION_INFX"), false, ""},
        {"a shorter key", resource(1, 4, 2, 0, u"VS_VERSION"), false, ""},
        {"no signature", resource(1, 4, 2, 0, u"VS_VERSION_INFO", 0xFEEF04BCu), false, ""},
        {"no fixed part", resource(1, 4, 2, 0, u"VS_VERSION_INFO", 0xFEEF04BDu, 0), false, ""},
    };
    for (const ResourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        versionResource::FileVersion version{};
        ASSERT_EQ(versionResource::fileVersion(c.bytes, version), c.valid);
        // A refused resource has no version to print, so the empty text in its row is not
        // compared.
        if (c.valid) {
            EXPECT_EQ(versionResource::text(version), c.text);
        }
    }
}

}  // namespace
