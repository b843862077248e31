#pragma once

// A live line on standard error showing how long an operation has run. It is shown from
// construction on and cleared by the destructor, so the object's scope is the operation.
class ElapsedLine {
public:
    virtual ~ElapsedLine() = default;
};
