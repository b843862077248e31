#pragma once

struct CommandContext;
struct Invocation;

// The watch subcommand: one plug-in session in which the search of the discovery options runs
// again and again, and after each round the ports that appeared, changed or are gone are
// printed (AdapterWatch, WatchOutput) and flushed. It ends after --rounds rounds or when the
// user asks it to stop: at once during the pause between rounds, otherwise when the running
// Discover returns, since the plug-in cannot be interrupted. Either way Uninitialize is called
// and the status is 0; a stop is confirmed on standard error. On a console a status line shows the round and the ports present.
class WatchCommand {
public:
    static int run(const Invocation& invocation, CommandContext& context);
};
