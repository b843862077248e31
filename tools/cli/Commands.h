#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Output.h"

class Platform;
struct Invocation;

// What a subcommand runs with: the operating system's side and the two output streams.
struct CommandContext {
    Platform& platform;
    std::ostream& out;
    std::ostream& err;
};

namespace commands {

// The exit status and the line on standard error of a program ended by Ctrl-C (128 plus
// SIGINT's 2, as shells report an interrupted command).
constexpr int kInterruptedStatus = 130;
constexpr const char* kInterruptedLine = "cvnt: interrupted\n";

// The whole program over a platform: reads the command line, prints help, runs the subcommand,
// and turns failures into messages on `err` and the exit status (0 done, 1 a call failed,
// 2 bad usage).
int runProgram(const std::vector<std::string>& arguments, Platform& platform, std::ostream& out,
               std::ostream& err);

// The wall of main: runs `body` and returns its status; anything it throws becomes one line on
// `err` ("cvnt: out of memory", the text of a standard exception, or "cvnt: internal error")
// and status 1, so that no input ends the program through an uncaught exception.
int runWalled(const std::function<int()>& body, std::ostream& err);

// Each process of the program has a plug-in state of its own, so every subcommand runs a whole
// session: load the plug-in (the file of --dll, or cvntncf.dll beside the program), Initialize,
// its calls, Uninitialize. A failing call throws CallFailure; the status is returned. The host
// names among the targets of a search or of register are resolved first, each with one
// ResolveHostName of the session; a name that does not resolve throws UsageError naming it.

// discover and list: Discover with the parameter text (under a live elapsed-time line),
// Enumerate with the filter (empty for discover), and print the records (the table as wide
// as the console allows, and its note on the tags it leaves out on standard error); on a
// console with control characters escaped (consoleText). The table's "No adapter found." goes
// to standard error; when a filter matched nothing, it says how many ports answered (a second
// Enumerate, without the filter). An empty result of a search whose time-out is longer than
// the firewall lets answers in adds errors::lateAnswersNote on standard error. Ctrl-C ends the
// program at once with kInterruptedStatus.
int discover(const Invocation& invocation, CommandContext& context);

// watch: the search of the discovery options runs again and again, and after each round the
// ports that appeared, changed or are gone are printed (AdapterWatch, output::watchText) and
// flushed, each line with the time its round's search ended (the local time of day before a
// text line, "time" in UTC in JSON), and with --json a "round" event after every round. It
// ends after --rounds rounds or when the user asks it to stop: at once during the pause
// between rounds, otherwise when the running Discover returns, since the plug-in cannot be
// interrupted (the first Ctrl-C says so at once; a second one ends the process). Either way
// Uninitialize is called and the status is 0; a stop is confirmed on standard error. On a
// console a status line shows the round and the ports present.
int watch(const Invocation& invocation, CommandContext& context);

// configure: find the adapter (Discover with the discovery options, Enumerate with its
// MACUAA), take its record of the --port given or its first one, Configure with that record and
// the new settings (under a live elapsed-time line: the plug-in searches for the adapter again,
// for minutes at worst, which a line says once Configure has run longer than a refusal takes).
// No record of the MAC (or of the port): a message, exit status 1, no Configure. --dry-run
// prints the record and the settings text instead of calling Configure; --json prints the
// result as one object on standard output (and the other lines on standard error). Configure's failure carries a word on the plug-in's own codes; a 1167 that took
// longer than the search before the change can came after the change was sent. Done, the
// adapter's fresh record (Enumerate with its MACUAA) shows the settings it now has. Ctrl-C
// ends the search at once; during Configure the first one only says that the change is under
// way, a second ends the program at once.
int configure(const Invocation& invocation, CommandContext& context);

// resolve: ResolveHostName of the name (a call announcing size 0, then one with the size it
// asked for), and print the address. The plug-in answers an empty text for a name that does not
// resolve: then a message and exit status 1.
int resolve(const Invocation& invocation, CommandContext& context);

// register: RegisterRemoteSubnets with the text of the register options, and say what
// happened. Its failure carries a word on the codes the plug-in gives for it. --add and --remove
// read the stored search, change one entry (storedSearch) and store the result the same way. --show prints the
// value Search under the plug-in's stored-search key (PluginApi::storedSearchKey) and --clear
// deletes it; for both the plug-in is loaded but not initialized.
int registerRemoteSubnets(const Invocation& invocation, CommandContext& context);

// --version: the program's own version and that of the plug-in it loads, each read from the
// file's version resource. The plug-in is only loaded, not initialized. Status 0; 1 when the
// plug-in cannot be loaded.
int version(const Invocation& invocation, CommandContext& context);

}  // namespace commands

// The plug-in's output buffers: NUL-terminated strings back to back, no extra NUL at the end.
namespace bufferStrings {

// One call of an export with (buffer, its size, needed size out); returns its code.
using Call = std::function<std::uint32_t(char* buffer, std::uint32_t size, std::uint32_t* needed)>;

constexpr std::uint32_t kInsufficientBuffer = 122;

// The strings of `size` bytes. A last string without its NUL is taken as it is.
std::vector<std::string> split(const char* data, std::size_t size);

// The two-call protocol: a call with a 1-byte buffer announced as size 0 (a null buffer is
// refused), and while it answers 122 another with a buffer of the needed size it wrote (a
// few times at most, should the size grow in between). Returns the code of the last call;
// on 0, `strings` holds what it wrote.
std::uint32_t read(const Call& call, std::vector<std::string>& strings);

}  // namespace bufferStrings

// What changed between the rounds of a repeated search. Adapter ports are told apart by the
// key the plug-in stores them under, MACUAA and ADAPTERPORT. A port that is in a round and was
// not known appears; a known one whose fields differ (by name and value, not by order) has
// changed; one missing from `goneAfter` rounds in a row is gone and forgotten, so that it
// appears again when it answers later. A port missing from fewer rounds stays present: one
// lost answer does not make it flap.
class AdapterWatch {
public:
    explicit AdapterWatch(unsigned goneAfter);

    // The events of one round, in the order of its records, then the ports gone in the order
    // in which they first appeared.
    std::vector<WatchEvent> round(const std::vector<std::string>& records);
    // The ports present after the latest round.
    std::size_t present() const { return known_.size(); }

    // The plug-in's key of the record (settings/RecordKey.h).
    static std::string keyOf(const RecordFields& record);

private:
    struct Port {
        std::string key;
        RecordFields record;
        unsigned silentRounds;
    };

    unsigned goneAfter_;
    std::vector<Port> known_;  // in the order in which they appeared
    // The index in known_ of each key: an ordered map, since the keys come from the network.
    std::map<std::string, std::size_t> positions_;
};

// The fixed part of a Windows version resource (VS_VERSIONINFO), read from its bytes as
// FindResource gives them: the root block's length, value length and type words, its key
// "VS_VERSION_INFO" in UTF-16 with its NUL, padding to a 32-bit boundary, then the 52-byte
// VS_FIXEDFILEINFO, which starts with the signature 0xFEEF04BD. Every word is little-endian.
namespace versionResource {

struct FileVersion {
    std::uint16_t major, minor, patch, build;
};

// False when the bytes are not such a resource.
bool fileVersion(const std::string& bytes, FileVersion& version);
// "major.minor.patch", with ".build" when the build is not 0.
std::string text(const FileVersion& version);

}  // namespace versionResource
