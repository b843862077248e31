#pragma once

#include <cstdint>

// Whether the user has asked a long-running command to stop (Ctrl-C on Windows). It is
// noticed from its creation until its destruction; a command checks it between its calls of
// the plug-in, which cannot be interrupted.
class StopRequest {
public:
    virtual ~StopRequest() = default;
    virtual bool requested() = 0;
    // Waits up to `milliseconds` or until a stop is asked for; true when it was.
    virtual bool waitFor(std::uint32_t milliseconds) = 0;
};
