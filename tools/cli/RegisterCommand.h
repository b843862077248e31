#pragma once

struct CommandContext;
struct Invocation;

// The register subcommand, one session: load the plug-in, Initialize, RegisterRemoteSubnets
// with the text of the register options, Uninitialize, and say what happened. A failing call
// throws CallFailure with a word on the codes the plug-in gives for it.
class RegisterCommand {
public:
    static int run(const Invocation& invocation, CommandContext& context);
};
