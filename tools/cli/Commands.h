#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// SIGINT's 2, as shells report an interrupted command). Positive on purpose: Windows' own end on
// Ctrl-C, STATUS_CONTROL_C_EXIT, is -1073741510 as %ERRORLEVEL%, for which a batch file's
// "if errorlevel 1" is false, so that an interrupted search would pass for a success.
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
// console with control and hidden characters escaped (consoleText). Standard output takes
// bytes as they are (Platform::useBinaryOutput) for --csv and --csv-raw, and for --raw when it
// is not a console; --csv begins with the byte order mark when it is not a console. --xlsx writes the
// workbook to its file instead (Platform::writeFile; a failure is exit status 1) and says on
// standard error how many adapter ports it holds. The table's "No adapter found." goes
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
