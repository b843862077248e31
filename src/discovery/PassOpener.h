#pragma once

#include <memory>

#include "discovery/SearchTargets.h"

class OpenPass;

// Opens the pass of one target for a run's window: the real passes of a run (a chain with a
// socket of its own, or a light pass on the sockets that range hosts share), or a test's.
class PassOpener {
public:
    virtual ~PassOpener() = default;
    // Null when the pass cannot open (no socket or thread left): its target stays unsearched
    // and the run goes on.
    virtual std::unique_ptr<OpenPass> open(const SearchTarget& target) = 0;
};
