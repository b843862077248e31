#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct Subcommand;

// A call that returned a non-zero Win32 code: an export of the plug-in, or the loading of it.
// `what` names the call ("Discover", "LoadLibraryExW(C:\x\cvntncf.dll)"); `explanation`, when
// not empty, says in a few words what the code means for this call; `subject`, when not empty,
// is what the call was about (the file that LoadLibraryExW loads), which fills the first insert
// (%1) of the system's text for the code. Exit status 1.
class CallFailure : public std::runtime_error {
public:
    CallFailure(const std::string& what, std::uint32_t code, const std::string& explanation = std::string(),
                const std::string& subject = std::string())
        : std::runtime_error(what), code_(code), explanation_(explanation), subject_(subject) {}
    std::uint32_t code() const noexcept { return code_; }
    const std::string& explanation() const noexcept { return explanation_; }
    const std::string& subject() const noexcept { return subject_; }

private:
    std::uint32_t code_;
    std::string explanation_;
    std::string subject_;
};

namespace errors {

// The message of a usage error as it is kept: one line, its control and hidden characters
// escaped (consoleText::line) and at most kLongestUsageMessage bytes, the last three of a cut
// one "...". Whatever a message quotes, and however it was made, it cannot act on a terminal or
// fill a log. Made again from its own result it stays the same.
constexpr std::size_t kLongestUsageMessage = 4096;
std::string usageMessage(const std::string& message);

// A value that a usage error names (an option's value, a line of a targets file, an operand),
// as it names it: its first kShownCharacters characters (code points of UTF-8 text, otherwise
// bytes) escaped as a table cell on a console shows them (output::displayText): control
// characters, the backslash and hidden characters. A longer value is followed by
// "... (N characters, the first 200 shown)". quoted() encloses the characters in single quotes.
constexpr std::size_t kShownCharacters = 200;
std::string shown(const std::string& value);
std::string quoted(const std::string& value);

}  // namespace errors

// A command line the program cannot run: the message says what is wrong, and the subcommand
// (null for the program itself) chooses the usage text printed after it. Exit status 2. The
// message is kept as errors::usageMessage makes it.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message, const Subcommand* command = nullptr)
        : std::runtime_error(errors::usageMessage(message)), command_(command) {}
    const Subcommand* command() const noexcept { return command_; }

private:
    const Subcommand* command_;
};

namespace errors {

// The line printed for a failed call: "cvnt: WHAT failed with error CODE: TEXT", where TEXT
// is the system's message for the code on one line, its inserts filled (systemMessage) with
// `subject` as %1. Without a system text the line ends after the code.
std::string failureLine(const std::string& what, std::uint32_t code, const std::string& systemText,
                        const std::string& subject = std::string());
// A message text as FormatMessage gives it with FORMAT_MESSAGE_IGNORE_INSERTS, formatted as
// FormatMessage would: %n and %r are line breaks, %t and %b blanks, %0 ends the text, %%, %.
// and %! the character itself. An insert %1 to %99 (with or without a printf format, %1!s!)
// becomes inserts[N - 1]; one without a value is cut out, with the blank it leaves, so that
// no placeholder reaches the user.
std::string systemMessage(const std::string& text, const std::vector<std::string>& inserts);
// Every run of line breaks becomes one blank; blanks at either end are dropped.
std::string oneLine(const std::string& text);

constexpr std::uint32_t kNotFound = 2;             // ERROR_FILE_NOT_FOUND: no such key or value
constexpr std::uint32_t kAdapterNotFound = 1167;   // ERROR_DEVICE_NOT_CONNECTED from Configure

// A few words on what the plug-in's own result codes mean, printed after the code and the
// system's text (whose wording, shared by every program, rarely fits). "" for other codes.
// configureExplanation's 1167 is the one before anything was sent.
std::string configureExplanation(std::uint32_t code);
std::string registerExplanation(std::uint32_t code);
// Configure's 1167 after the change was sent: the adapter of `mac` did not answer again.
std::string configureLostExplanation(const std::string& mac);
// Removing the stored search failed with `code`.
std::string clearExplanation(std::uint32_t code);

// The discovery time-out of a search with this parameter text, read by the plug-in's own reader
// of Discover's parameters: TIMEOUT when it holds a positive number, else the plug-in's 2000 ms.
// A process of cvnt runs one session, so no earlier TIMEOUT is in force.
std::uint64_t searchTimeoutMs(const std::string& parameters);

// The line that discover prints on standard error when a search with the parameter text
// `discoverParameters` found nothing, or "". Windows Firewall lets unicast answers to a
// broadcast in for 3 seconds after it was sent; a search whose time-out (TIMEOUT, or the
// plug-in's 2000 ms without it) lets answers arrive later may have lost them there.
std::string lateAnswersNote(const std::string& discoverParameters);

}  // namespace errors
