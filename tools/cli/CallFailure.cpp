#include "CallFailure.h"

CallFailure::CallFailure(const std::string& what, std::uint32_t code) : std::runtime_error(what), code_(code) {}
