// The version resource's fixed part, and cvnt --version against the scripted platform.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "VersionResource.h"

namespace {

void put16(std::string& bytes, std::uint32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// A VS_VERSIONINFO root block as a resource compiler lays it out, with a child block after the
// fixed part as real resources have.
std::string resource(std::uint16_t major, std::uint16_t minor, std::uint16_t patch, std::uint16_t build,
                     const std::u16string& key = u"VS_VERSION_INFO", std::uint32_t signature = 0xFEEF04BDu,
                     std::uint32_t valueLength = 52) {
    std::string bytes;
    put16(bytes, 0);  // the length, written at the end
    put16(bytes, valueLength);
    put16(bytes, 0);
    for (char16_t c : key) put16(bytes, c);
    put16(bytes, 0);
    while (bytes.size() % 4 != 0) bytes += '\0';
    put32(bytes, signature);
    put32(bytes, 0x00010000u);
    put32(bytes, std::uint32_t(major) << 16 | minor);
    put32(bytes, std::uint32_t(patch) << 16 | build);
    put32(bytes, std::uint32_t(major) << 16 | minor);  // product version
    put32(bytes, std::uint32_t(patch) << 16 | build);
    for (int word = 0; word < 7; ++word) put32(bytes, 0);
    bytes += std::string(24, 'x');  // a StringFileInfo child, not read
    bytes[0] = static_cast<char>(bytes.size() & 0xFF);
    bytes[1] = static_cast<char>(bytes.size() >> 8);
    return bytes;
}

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
        if (c.valid) {
            EXPECT_EQ(versionResource::text(version), c.text);
        }
    }
}

TEST(CliVersion, PrintsTheProgramsAndThePluginsVersionWithoutInitializing) {
    struct VersionCase {
        std::vector<std::string> args;
        std::string programVersion;
        std::string pluginVersion;
        const char* out;
        std::vector<std::string> log;
    };
    const VersionCase cases[] = {
        {{"--version"}, resource(1, 0, 0, 0), resource(1, 0, 0, 0),
         "cvnt 1.0.0\nplug-in 1.0.0 (C:\\cvnt\\cvntncf.dll)\n", {"load C:\\cvnt\\cvntncf.dll", "versionResource"}},
        // --version wins over the subcommand and its options; --dll chooses the plug-in.
        {{"discover", "--timeout", "x", "--version", "--dll", "D:\\old\\cvntncf.dll"}, resource(1, 2, 0, 0),
         resource(0, 9, 1, 3), "cvnt 1.2.0\nplug-in 0.9.1.3 (D:\\old\\cvntncf.dll)\n",
         {"load D:\\old\\cvntncf.dll", "versionResource"}},
        {{"--version"}, "", "", "cvnt (no version resource)\nplug-in (no version resource) (C:\\cvnt\\cvntncf.dll)\n",
         {"load C:\\cvnt\\cvntncf.dll", "versionResource"}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.out);
        ScriptedPlatform platform;
        platform.programVersion = c.programVersion;
        platform.script.versionResource = c.pluginVersion;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(platform.script.log, c.log);
    }
}

TEST(CliVersion, APluginThatDoesNotLoadFailsAfterTheProgramsVersion) {
    ScriptedPlatform platform;
    platform.programVersion = resource(1, 0, 0, 0);
    platform.loadCode = 126;
    const ProgramRun result = runProgram(platform, {"--version"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "cvnt 1.0.0\n");
    EXPECT_EQ(result.err, "cvnt: LoadLibraryExW(C:\\cvnt\\cvntncf.dll) failed with error 126\n");
}

TEST(CliVersion, HelpWinsOverVersion) {
    ScriptedPlatform platform;
    const ProgramRun result = runProgram(platform, {"--version", "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("usage: cvnt", 0), 0u);
    EXPECT_NE(result.out.find("--version"), std::string::npos);
    EXPECT_TRUE(platform.script.log.empty());
}

}  // namespace
