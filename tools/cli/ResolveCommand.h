#pragma once

struct CommandContext;
struct Invocation;

// The resolve subcommand, one session: load the plug-in, Initialize, ResolveHostName of the
// name (a call announcing size 0, then one with the size it asked for), Uninitialize, and print
// the address. The plug-in answers an empty text for a name that does not resolve: then a
// message and exit status 1.
class ResolveCommand {
public:
    static int run(const Invocation& invocation, CommandContext& context);
};
