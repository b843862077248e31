#pragma once

struct CommandContext;
struct Invocation;

// cvnt --version: the program's own version and that of the plug-in it loads (the file of
// --dll, or cvntncf.dll beside the program), each read from the file's version resource. The
// plug-in is only loaded, not initialized. Status 0; 1 when the plug-in cannot be loaded.
class VersionCommand {
public:
    static int run(const Invocation& invocation, CommandContext& context);
};
