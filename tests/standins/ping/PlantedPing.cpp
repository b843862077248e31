// A program named ping.exe that is not the system's, planted where a careless search would find
// it first. It writes its own path and its command line as one line into "ping-ran.txt" beside
// itself and ends at once, as a ping of an answering address would.

#include <windows.h>

#include <string>

int main() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self(path, length);
    const std::string record = self.substr(0, self.find_last_of('\\') + 1) + "ping-ran.txt";
    HANDLE file = ::CreateFileA(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const std::string line = self + " " + ::GetCommandLineA() + "\n";
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(file);
    return 0;
}
