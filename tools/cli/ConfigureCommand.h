#pragma once

struct CommandContext;
struct Invocation;

// The configure subcommand, one session: load the plug-in, Initialize, find the adapter
// (Discover with the discovery options, Enumerate with its MACUAA), take its record of the
// --port given or its first one, Configure with that record and the new settings (under a live
// elapsed-time line: the plug-in searches for the adapter again, for minutes at worst), and
// Uninitialize. No record of the MAC (or of the port): a message, exit status 1, no Configure.
// A failing call throws CallFailure, Configure's with a word on the plug-in's own codes.
class ConfigureCommand {
public:
    static int run(const Invocation& invocation, CommandContext& context);
};
