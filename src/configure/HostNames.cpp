#include "configure/HostNames.h"

bool resolveHostName(const std::string&, std::string&) { return false; }
