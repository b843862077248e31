// cvnt --version against the scripted platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ProgramRun.h"
#include "ScriptedPlatform.h"
#include "VersionResourceBytes.h"

namespace {

using versionResourceBytes::resource;

// Runs the whole program with --version on a scripted platform and compares the exit status, both
// output streams and the log of calls. The program's version comes from the platform and the
// plug-in's from the script, so the case with two different values shows that neither is printed
// in place of the other. A plug-in that fails to load leaves the program's line standing and ends
// the run with status 1, and --help goes before all of this.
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
        // Two cases have the same arguments, so the expected output tells them apart in a failure.
        SCOPED_TRACE(c.out);
        ScriptedPlatform platform;
        platform.programVersion = c.programVersion;
        platform.script.versionResource = c.pluginVersion;
        const ProgramRun result = runProgram(platform, c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
        // The whole log is compared, so a call to Initialize would fail the case.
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
    // Help is answered before the plug-in is loaded, so nothing is logged.
    EXPECT_TRUE(platform.script.log.empty());
}

}  // namespace
