#pragma once
// The plug-in's boundary: the seven functions that the communication service calls, and an
// eighth that it never calls, for programs that ask why a search found what it found.
// Every function returns a Win32 error code; text crosses as 8-bit NUL-terminated strings.

#include <cstdint>

#ifdef _WIN32
#define CVNT_API __stdcall
#else
#define CVNT_API
#endif

extern "C" {
std::uint32_t CVNT_API Initialize();
std::uint32_t CVNT_API Uninitialize();
std::uint32_t CVNT_API Discover(const char* parameters);
std::uint32_t CVNT_API Enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize, const char* filter);
std::uint32_t CVNT_API Configure(const char* device, const char* parameters);
std::uint32_t CVNT_API ResolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize);
std::uint32_t CVNT_API RegisterRemoteSubnets(const char* parameters);
// The report of the last search (SearchReport's texts) with Enumerate's buffer protocol.
std::uint32_t CVNT_API ReportLastSearch(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize);
}
