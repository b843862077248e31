#pragma once

// One pass of a run while the window holds it open: it sends its query when told (the first
// and each copy) and, once its time-out after its first query is over, ends its receiving and
// stores its records. A pass destroyed without finish() releases what it holds and stores
// nothing (a run that an exception ends).
class OpenPass {
public:
    virtual ~OpenPass() = default;
    // One query to the pass's target; a failed send is the pass's own affair (it only means that
    // no answer comes).
    virtual void sendQuery() = 0;
    // Nothing is received for the pass from here on; what it received becomes its records, which
    // are stored before this returns.
    virtual void finish() = 0;
};
