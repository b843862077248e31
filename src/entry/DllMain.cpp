#include <windows.h>

#include "entry/Singletons.h"

// Stores the module handle at process attach; nothing else happens at load, thread or detach
// time. The static objects (locks among them) are built and destroyed by the runtime around it.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        setModuleHandle(instance);
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
