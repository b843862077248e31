// A library that no search of the plug-in may find: the stand-in client library plntpcmc.dll
// imports it, and a test plants it in the current folder or in a folder along PATH. When a
// process loads it, it writes "PlantedLibrary ran file=<its path in UTF-8>" into the file named
// by CVNT_PCMC_LOG, the log of the stand-in client library, so the test sees that its code ran.

#include <windows.h>

namespace {

void recordLoad(HMODULE self) {
    wchar_t log[1024] = {};
    const DWORD logLength = ::GetEnvironmentVariableW(L"CVNT_PCMC_LOG", log, 1024);
    if (logLength == 0 || logLength >= 1024) return;
    wchar_t path[4096] = {};
    const DWORD length = ::GetModuleFileNameW(self, path, 4096);
    char line[3 * 4096 + 64] = "PlantedLibrary ran file=";
    const int prefix = static_cast<int>(sizeof "PlantedLibrary ran file=" - 1);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), line + prefix,
                                           static_cast<int>(sizeof line) - prefix - 1, nullptr, nullptr);
    const int total = prefix + (size > 0 ? size : 0);
    line[total] = '\n';
    const HANDLE file = ::CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, line, static_cast<DWORD>(total + 1), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI CvntPlanted() { return 0; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) recordLoad(instance);
    return TRUE;
}
