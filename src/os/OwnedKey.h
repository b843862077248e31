#pragma once

#include <windows.h>

#include "os/unique_any.h"

// An open registry key that closes itself; RegCloseKey's result tells nothing the caller could
// act on. Predefined roots (HKEY_LOCAL_MACHINE and the like) are never held here: only handles
// that RegOpenKeyExA or RegCreateKeyExA returned.
using OwnedKey = unique_any<HKEY, &::RegCloseKey>;
