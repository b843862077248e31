#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "PluginApi.h"
#include "WallTime.h"

// The text of a live line (what follows "cvnt: ") after it has been shown for `elapsedMs`.
using LiveText = std::function<std::string(std::uint64_t elapsedMs)>;

// A live line on standard error showing how far an operation has come. It is shown from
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

// Ctrl-C and Ctrl-Break handed to the program while it calls the plug-in, which cannot be
// interrupted: from the object's creation to its end. See Platform::handleInterrupts.
class InterruptHandler {
public:
    virtual ~InterruptHandler() = default;
};

// What the program needs of the operating system; main supplies the Windows one.
class Platform {
public:
    virtual ~Platform() = default;
    // The plug-in's path when no --dll is given: cvntncf.dll in the program's own folder.
    virtual std::string defaultPluginPath() = 0;
    // Loads the plug-in and binds its seven exports (and the report's, where it has one); throws
    // CallFailure naming the failed call.
    virtual std::unique_ptr<PluginApi> loadPlugin(const std::string& path) = 0;
    // The bytes of the program's own VERSIONINFO resource; empty when it has none.
    virtual std::string programVersionResource() = 0;
    // The system's message text for a Win32 code, as the system gives it (possibly empty).
    virtual std::string systemText(std::uint32_t code) = 0;
    // Starts a live line that shows `text` of the time since its start, drawn again about every
    // 100 ms, or returns null when standard error is not a console. `text` runs on another
    // thread than the caller's.
    virtual std::unique_ptr<ElapsedLine> startElapsedLine(LiveText text) = 0;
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
    // Each Ctrl-C or Ctrl-Break calls `onPress` on a thread of the system's instead of ending
    // the process. Presses do not wait for each other: a second press must be able to end the
    // process while the first one's `onPress` is blocked in a write, so `onPress` may run on two
    // threads at once. One handler at a time; its end waits for the presses it is running.
    virtual std::unique_ptr<InterruptHandler> handleInterrupts(std::function<void()> onPress) = 0;
    // Writes `lastLine` (fixed ASCII text ending in a line break) on standard error and ends the
    // process at once with `status`, from any thread, without returning. It may run while
    // another thread is blocked in a write (a full pipe, a paused console) holding the locks of
    // the streams: it takes no lock and flushes nothing, writes the line straight to the handle
    // and gives the line up when that write does not end in time. TerminateProcess on itself,
    // so that no library detach or static destructor runs while the plug-in's threads are killed.
    virtual void endProcess(int status, const char* lastLine) = 0;
    // Milliseconds of a clock that only goes forward, for telling how long a call took.
    virtual std::uint64_t monotonicMilliseconds() = 0;
    // The bytes of the file at `path` (UTF-8). False, with the system's error code, when it
    // cannot be read.
    virtual bool readFile(const std::string& path, std::string& content, std::uint32_t& code) = 0;
    // Writes `content` as the file at `path` (UTF-8), replacing any file of that name. False,
    // with the system's error code, when it cannot be written; a file that could not be
    // written whole is removed again.
    virtual bool writeFile(const std::string& path, const std::string& content, std::uint32_t& code) = 0;
    // The text value `name` of the key `key` below HKEY_LOCAL_MACHINE, read with query access
    // only: 0 and the text; 2 when the key or the value is missing; 13 when the value is not
    // text; otherwise the registry's code.
    virtual std::uint32_t readMachineText(const std::string& key, const std::string& name, std::string& text) = 0;
    // Deletes the value `name` of that key: 0, 2 when it is missing, or the registry's code (5
    // without an administrator's rights).
    virtual std::uint32_t deleteMachineValue(const std::string& key, const std::string& name) = 0;
    // The characters a line of standard output may hold on the console without wrapping, or 0
    // when standard output is not a console.
    virtual std::size_t consoleWidth() = 0;
};
