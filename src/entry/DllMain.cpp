#include <windows.h>

#include "entry/Singletons.h"

// Stores the module handle at process attach; nothing else happens at load, thread or detach
// time. The static objects (locks among them) are built and destroyed by the runtime around it.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        setModuleHandle(instance);
        // Asks the loader to leave out the thread notifications, which nothing here needs. The
        // call fails for a library with static thread-local storage, and a static mingw build
        // has it (the runtime's TLS directory and callbacks). The failure is harmless: the
        // notifications then keep coming, and this function does nothing for them.
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
