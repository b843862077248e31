/*
 * Stores the pointer only; the subcommand must outlive the exception.
 */
#include "UsageError.h"

UsageError::UsageError(const std::string& message, const Subcommand* command)
    : std::runtime_error(message), command_(command) {}
