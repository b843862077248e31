#pragma once

#include <windows.h>

#include "os/unique_any.h"

// A kernel handle (event, thread, process, file) that closes itself.
using OwnedHandle = unique_any<HANDLE, &::CloseHandle>;

// CreateFile, FindFirstFile and CreateToolhelp32Snapshot answer INVALID_HANDLE_VALUE, not null,
// when they fail. That value is a cast, no constant expression, so it cannot be an owner's "no
// handle": their result is taken in through here, and every owner means "no handle" by null
// alone. These calls never answer null for a handle they made, so nothing is lost.
inline HANDLE nullIfInvalid(HANDLE handle) noexcept { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }
