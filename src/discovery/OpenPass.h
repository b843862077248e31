#pragma once

#include <cstdint>

#include "discovery/PassTally.h"

// One pass of a run while the window holds it open: it sends its query when told (the first
// and each copy) and, once its time-out after its first query is over, ends its receiving and
// stores its records. A pass destroyed without finish() releases what it holds and stores
// nothing (a run that an exception ends).
class OpenPass {
public:
    virtual ~OpenPass() = default;
    // One query to the pass's target: 0 when it left, else the code of the failed send. A failed
    // send is the pass's own affair (it only means that no answer comes); the code is for the
    // search's report.
    virtual std::uint32_t sendQuery() = 0;
    // Nothing is received for the pass from here on; what it received becomes its records, which
    // are stored before this returns. What it kept and left out on the way (its records are
    // counted where they are stored).
    virtual PassTally finish() = 0;
};
