/*
 * Hands the call's name to the base as its message and keeps the code and explanation beside it.
 */
#include "CallFailure.h"

CallFailure::CallFailure(const std::string& what, std::uint32_t code, const std::string& explanation)
    : std::runtime_error(what), code_(code), explanation_(explanation) {}
