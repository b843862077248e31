#pragma once

#include <stdexcept>
#include <string>

struct Subcommand;

// A command line the program cannot run: the message says what is wrong, and the subcommand
// (null for the program itself) chooses the usage text printed after it. Exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message, const Subcommand* command = nullptr);
    const Subcommand* command() const noexcept { return command_; }

private:
    const Subcommand* command_;
};
