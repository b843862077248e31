/*
 * Runs one command line from its arguments to an exit status. Parsing has a try block of its own,
 * so that bad usage gives 2 and the usage text, while a failure of the command itself gives 1. The
 * command's own return value is passed through.
 */
#include "CliProgram.h"

#include <exception>

#include "CallFailure.h"
#include "CommandContext.h"
#include "CommandLine.h"
#include "ErrorText.h"
#include "Platform.h"
#include "Subcommand.h"
#include "SubcommandTable.h"
#include "UsageError.h"
#include "VersionCommand.h"

int CliProgram::run(const std::vector<std::string>& arguments, Platform& platform, std::ostream& out,
                    std::ostream& err) {
    Invocation invocation;
    try {
        invocation = CommandLine::parse(arguments);
    } catch (const UsageError& error) {
        err << "cvnt: " << error.what() << "\n" << SubcommandTable::usage(error.command());
        return 2;
    }
    if (invocation.help) {
        out << SubcommandTable::help(invocation.command);
        return 0;
    }
    try {
        CommandContext context{platform, out, err};
        // Tested before the command is used, as the versions can be asked for without a
        // subcommand.
        if (invocation.version) return VersionCommand::run(invocation, context);
        return invocation.command->run(invocation, context);
    } catch (const CallFailure& failure) {
        // This handler must stand before the one for std::exception, from which CallFailure
        // derives; otherwise the code and explanation would be lost.
        err << ErrorText::compose(failure.what(), failure.code(), platform.systemText(failure.code())) << "\n";
        if (!failure.explanation().empty()) err << "cvnt: " << failure.explanation() << "\n";
    } catch (const std::exception& error) {
        err << "cvnt: " << error.what() << "\n";
    }
    return 1;
}
