#pragma once

struct CommandContext;
struct Invocation;

// The discover and list subcommands. Each process of the program has a plug-in state of its
// own, so both run a whole session: load the plug-in, Initialize, Discover with the parameter
// text (under a live elapsed-time line), Enumerate with the filter (empty for discover),
// Uninitialize, and print the records. A failing call throws CallFailure.
class DiscoveryCommand {
public:
    static int run(const Invocation& invocation, CommandContext& context);
};
