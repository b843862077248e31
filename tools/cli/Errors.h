#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct Subcommand;

// A call that returned a non-zero Win32 code: an export of the plug-in, or the loading of it.
// `what` names the call ("Discover", "LoadLibraryA(C:\x\cvntncf.dll)"); `explanation`, when not
// empty, says in a few words what the code means for this call. Exit status 1.
class CallFailure : public std::runtime_error {
public:
    CallFailure(const std::string& what, std::uint32_t code, const std::string& explanation = std::string())
        : std::runtime_error(what), code_(code), explanation_(explanation) {}
    std::uint32_t code() const noexcept { return code_; }
    const std::string& explanation() const noexcept { return explanation_; }

private:
    std::uint32_t code_;
    std::string explanation_;
};

// A command line the program cannot run: the message says what is wrong, and the subcommand
// (null for the program itself) chooses the usage text printed after it. Exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message, const Subcommand* command = nullptr)
        : std::runtime_error(message), command_(command) {}
    const Subcommand* command() const noexcept { return command_; }

private:
    const Subcommand* command_;
};

namespace errors {

// The line printed for a failed call: "cvnt: WHAT failed with error CODE: TEXT", where TEXT
// is the system's message for the code on one line. Without a system text the line ends after
// the code.
std::string failureLine(const std::string& what, std::uint32_t code, const std::string& systemText);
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

}  // namespace errors
