#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PluginApi.h"
#include "WallTime.h"

// A live line on standard error showing how long an operation has run. It is shown from
// construction on and cleared by the destructor, so the object's scope is the operation.
class ElapsedLine {
public:
    virtual ~ElapsedLine() = default;
};

// Whether the user has asked a long-running command to stop (Ctrl-C on Windows). It is
// noticed from its creation until its destruction; a command checks it between its calls of
// the plug-in, which cannot be interrupted.
class StopRequest {
public:
    virtual ~StopRequest() = default;
    virtual bool requested() = 0;
    // Waits up to `milliseconds` or until a stop is asked for; true when it was.
    virtual bool waitFor(std::uint32_t milliseconds) = 0;
    // The line written on standard error at once when the first stop is asked for (at that
    // moment the command may be inside a plug-in call that takes seconds); empty: none. It
    // holds until it is set again.
    virtual void setNotice(const std::string& line) = 0;
};

// What the program needs of the operating system; main supplies the Windows one.
class Platform {
public:
    virtual ~Platform() = default;
    // The plug-in's path when no --dll is given: cvntncf.dll in the program's own folder.
    virtual std::string defaultPluginPath() = 0;
    // Loads the plug-in and binds its seven exports; throws CallFailure naming the failed call.
    virtual std::unique_ptr<PluginApi> loadPlugin(const std::string& path) = 0;
    // The bytes of the program's own VERSIONINFO resource; empty when it has none.
    virtual std::string programVersionResource() = 0;
    // The system's message text for a Win32 code, as the system gives it (possibly empty).
    virtual std::string systemText(std::uint32_t code) = 0;
    // Starts a live elapsed-time line labelled `label`, or returns null when standard error is
    // not a console.
    virtual std::unique_ptr<ElapsedLine> startElapsedLine(const std::string& label) = 0;
    // Starts noticing the user's request to stop (Ctrl-C, Ctrl-Break) instead of ending the
    // process at once; the default handling returns with the object's end.
    virtual std::unique_ptr<StopRequest> watchForStop() = 0;
    // From now on standard output takes the bytes written as they are (no LF to CR LF).
    virtual void useBinaryOutput() = 0;
    // Whether standard output is a console, where control bytes act on the terminal (false
    // for a file, a pipe or NUL).
    virtual bool outputIsConsole() = 0;
    // The wall clock now, for the times that watch prints.
    virtual WallTime now() = 0;
};
