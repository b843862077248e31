#pragma once

#include <string>

// Resolves a host name to dotted-decimal text; `address` is written only when it resolves.
bool resolveHostName(const std::string& hostName, std::string& address);
