#pragma once

#include <windows.h>

#include "os/unique_any.h"

// A security identifier made by AllocateAndInitializeSid, released with FreeSid.
using OwnedSid = unique_any<PSID, &::FreeSid>;
