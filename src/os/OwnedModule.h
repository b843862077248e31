#pragma once

#include <windows.h>

#include "os/unique_any.h"

// A reference to a loaded library that frees itself.
// release() gives the reference up without freeing it; the caller then accounts for it.
using OwnedModule = unique_any<HMODULE, &::FreeLibrary>;
