#include "configure/ConfigureEngine.h"

#include <windows.h>

ConfigureEngine::ConfigureEngine() = default;

ConfigureEngine::~ConfigureEngine() = default;

std::uint32_t ConfigureEngine::configure(const std::string&, const std::string&) { return ERROR_CALL_NOT_IMPLEMENTED; }
